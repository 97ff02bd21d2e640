// The drum stage: the three-dimensional scene, posed every animation frame
// from the latest props, or a flat drum head when WebGL is not available.
import { useEffect, useRef, useState } from 'react';
import { drumPhrase } from './drumModel';
import { DrumAnimator, flatRingScale, type DrumStageInput } from './drumMotion';
import { createDrumScene, type DrumSceneFactory } from './drumScene';
import './DrumStage.css';

export interface DrumStageProps extends DrumStageInput {
  /** Builds the scene into the stage element; throws when it cannot. */
  createScene?: DrumSceneFactory;
}

export function DrumStage({ createScene = createDrumScene, ...input }: DrumStageProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const latest = useRef(input);
  latest.current = input;
  const [flat, setFlat] = useState(false);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return undefined;
    let scene: ReturnType<DrumSceneFactory>;
    try {
      scene = createScene(host);
    } catch {
      setFlat(true);
      return undefined;
    }
    const fit = () => scene.resize(host.clientWidth, host.clientHeight);
    fit();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(fit);
    observer?.observe(host);

    const animator = new DrumAnimator();
    let last: number | null = null;
    let frame = 0;
    const draw = (now: number) => {
      const props = latest.current;
      const pose = animator.step(last === null ? 0 : now - last, props);
      last = now;
      scene.render(pose, drumPhrase(props.beat).color);
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => {
      cancelAnimationFrame(frame);
      observer?.disconnect();
      scene.dispose();
    };
    // the scene is built once; later props are read from `latest`
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div ref={hostRef} className={`drum-stage${flat ? ' flat' : ''}`} aria-hidden="true">
      {flat && (
        <div className="drum-flat-head">
          <span className="drum-flat-ring" style={{ transform: `scale(${flatRingScale(input.phase)})` }} />
          <span className="drum-flat-mark">拍</span>
        </div>
      )}
    </div>
  );
}
