// The three-dimensional range behind the shooting game. It only draws: the
// conveyor follows the engine's beat position, and every shot the game hands
// over flies from the gun.
import { useEffect, useRef, useState } from 'react';
import { aimTopPercent } from './rangeModel';
import { RangeSession, type RangeInput } from './rangeSession';
import type { RangeViewFactory } from './rangeView';
import type { ShotEvent } from './shotEvents';
import type { ShootingScene } from './shootingVariant';
import { createThreeRange } from './threeRange';
import './ShootingStage.css';

export interface ShootingStageProps {
  scene: ShootingScene;
  events: readonly ShotEvent[];
  progress: number;
  perfectWindow: number;
  intervalMs: number;
  paused: boolean;
  onTargetKnockedDown: (perfect: boolean) => void;
  /** Builds the drawing; tests hand in a fake. */
  createView?: RangeViewFactory;
}

export function ShootingStage(props: ShootingStageProps) {
  const { scene, intervalMs, createView = createThreeRange } = props;
  const hostRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const [flat, setFlat] = useState(false);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return undefined;
    const placeAim = () => host.parentElement?.style.setProperty('--shooting-aim-top', `${aimTopPercent(scene)}%`);
    placeAim();
    const input = (): RangeInput => {
      const { events, progress, perfectWindow } = latest.current;
      return { events, progress, perfectWindow };
    };
    let session: RangeSession;
    try {
      session = new RangeSession({
        scene,
        intervalMs,
        view: createView(host, scene),
        now: performance.now(),
        input: input(),
        onTargetKnockedDown: (perfect) => latest.current.onTargetKnockedDown(perfect),
      });
    } catch {
      // No three-dimensional drawing on this page: the round goes on without the range.
      setFlat(true);
      window.addEventListener('resize', placeAim);
      return () => window.removeEventListener('resize', placeAim);
    }
    setFlat(false);
    let frame = requestAnimationFrame(function step(time: number) {
      session.frame(time, input(), latest.current.paused);
      frame = requestAnimationFrame(step);
    });
    const onResize = () => {
      placeAim();
      session.resize();
    };
    window.addEventListener('resize', onResize);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
      session.dispose();
    };
  }, [scene, intervalMs, createView]);

  return <div ref={hostRef} className={`rhythm-shooting-3d-stage ${scene}${flat ? ' flat' : ''}`} aria-hidden="true" />;
}
