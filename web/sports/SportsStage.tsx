// The three-dimensional half of the ball sports game: builds the sport's scene
// into its element, runs the frame loop and launches one ball per new event.
import { useEffect, useRef } from 'react';
import { createSportScene, releaseSportScene, type RendererFactory } from './sportScene';
import { SportsStageRunner, type StageCallbacks } from './stageLoop';
import type { ShotEvent, Sport } from './sportsRound';
import './SportsStage.css';

export interface SportsStageProps extends StageCallbacks {
  scene: Sport;
  events: readonly ShotEvent[];
  paused?: boolean;
  combo?: number;
  /** Tests draw into a renderer of their own. */
  makeRenderer?: RendererFactory;
}

export function SportsStage({ scene: sport, events, onBasketballScore, onSoccerCenterScore, paused = false, combo = 0, makeRenderer }: SportsStageProps) {
  const element = useRef<HTMLDivElement>(null);
  const runnerRef = useRef<SportsStageRunner | null>(null);
  const comboSetter = useRef<((combo: number) => void) | undefined>(undefined);
  const latest = useRef({ events, paused, combo, onBasketballScore, onSoccerCenterScore });
  latest.current = { events, paused, combo, onBasketballScore, onSoccerCenterScore };

  useEffect(() => {
    const host = element.current;
    if (!host) return undefined;
    let built: ReturnType<typeof createSportScene>;
    try {
      built = createSportScene(host, sport, makeRenderer);
    } catch (failure) {
      // without WebGL the round still runs, only without its scene
      console.error(failure);
      return undefined;
    }
    let alive = true;
    const runner = new SportsStageRunner(built, sport, () => latest.current, performance.now());
    runnerRef.current = runner;
    comboSetter.current = built.setSoccerCombo;
    built.setSoccerCombo?.(latest.current.combo);
    void built.warm(() => alive);
    runner.receive(latest.current.events);
    let frame = requestAnimationFrame(function step(now) {
      runner.frame(now, latest.current.paused);
      frame = requestAnimationFrame(step);
    });
    // a resized or re-laid-out canvas comes back blank: draw it again at once, paused or not
    const onResize = () => {
      built.resize();
      runner.redraw();
    };
    window.addEventListener('resize', onResize);
    // the zoom fitter changes the stage's size a moment after the window's
    const observer = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(onResize);
    observer?.observe(host);
    return () => {
      alive = false;
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
      observer?.disconnect();
      runner.dispose();
      releaseSportScene(built);
      host.replaceChildren();
      if (runnerRef.current === runner) runnerRef.current = null;
      comboSetter.current = undefined;
    };
  }, [sport, makeRenderer]);

  useEffect(() => {
    runnerRef.current?.receive(events);
  }, [events]);

  useEffect(() => {
    comboSetter.current?.(combo);
  }, [combo]);

  return <div ref={element} className={`rhythm-3d-stage ${sport}`} aria-hidden="true" />;
}
