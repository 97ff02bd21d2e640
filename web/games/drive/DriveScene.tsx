// The road on a 2D canvas, redrawn every animation frame from the latest
// props without re-rendering. Only an active scene reports drawn cues.
import { useEffect, useRef } from 'react';
import { loadDriveImages } from './driveArt';
import { drawDriveScene } from './driveSceneDraw';
import { driveSceneLabel, sceneTargets } from './driveSceneLayout';
import type { DriveLane } from './driveRoute';
import type { DriveSettings } from './driveSettings';
import type { DriveSnapshot } from './driveSession';
import './DriveScene.css';

export interface DriveSceneProps {
  snapshot: DriveSnapshot;
  config: DriveSettings;
  active?: boolean;
  onCueShown?: (id: string) => DriveLane | undefined;
}

const MAX_PIXEL_RATIO = 2;

function prefersReducedMotion(): boolean {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

export function DriveScene(props: DriveSceneProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return undefined;
    const images = loadDriveImages();
    const reducedMotion = prefersReducedMotion();
    let ctx: CanvasRenderingContext2D | null = null;
    try {
      ctx = canvas.getContext('2d');
    } catch {
      ctx = null;
    }
    let size = { w: 0, h: 0 };
    const fit = () => {
      const box = canvas.getBoundingClientRect();
      const ratio = Math.min(MAX_PIXEL_RATIO, window.devicePixelRatio || 1);
      size = { w: box.width, h: box.height };
      canvas.width = Math.max(1, Math.round(box.width * ratio));
      canvas.height = Math.max(1, Math.round(box.height * ratio));
      ctx?.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    fit();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(fit) : undefined;
    observer?.observe(canvas);

    let frame = 0;
    const draw = () => {
      const { snapshot, config, active = true, onCueShown } = latest.current;
      // Choosing the targets is what reports a cue as shown, so it runs even without a drawing context.
      const items = sceneTargets(snapshot, config, active, onCueShown);
      if (ctx && size.w > 0 && size.h > 0) {
        ctx.clearRect(0, 0, size.w, size.h);
        drawDriveScene(ctx, { w: size.w, h: size.h, snapshot, config, items, images, reducedMotion });
      }
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => {
      cancelAnimationFrame(frame);
      observer?.disconnect();
    };
  }, []);

  return <canvas ref={canvasRef} className="drive-scene" role="img" aria-label={driveSceneLabel(props.config)} />;
}
