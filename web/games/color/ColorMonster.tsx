import { useEffect, useRef, useState } from 'react';
import { colorById } from './colorModel';
import { FUR_SIZE, getFurCanvas, prepareFurCanvases } from './furCanvas';
import './ColorMonster.css';

/** The fur monster of one palette colour; a flat disc of the colour until its fur is drawn. */
export function ColorMonster({ color, className = '' }: { color: string; className?: string }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState<string | null>(null);
  const palette = colorById(color);

  useEffect(() => {
    let live = true;
    const draw = (): boolean => {
      const source = getFurCanvas(color);
      const context = source ? ref.current?.getContext('2d') : undefined;
      if (!source || !context) return false;
      context.clearRect(0, 0, FUR_SIZE, FUR_SIZE);
      context.drawImage(source, 0, 0);
      setDrawn(color);
      return true;
    };
    if (!draw()) {
      prepareFurCanvases().then(
        () => {
          if (live) draw();
        },
        () => undefined,
      );
    }
    return () => {
      live = false;
    };
  }, [color]);

  const fallback = drawn !== color;
  return (
    <canvas
      ref={ref}
      width={FUR_SIZE}
      height={FUR_SIZE}
      className={['color-monster', className].filter(Boolean).join(' ')}
      role="img"
      aria-label={`${palette?.label ?? color}毛球`}
      data-color={color}
      data-fallback={fallback ? 'true' : 'false'}
      style={fallback ? { background: `radial-gradient(circle, ${palette?.hex ?? '#999999'} 0 48%, transparent 49%)` } : undefined}
    />
  );
}
