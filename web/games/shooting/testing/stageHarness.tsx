// A test-only page for browser checks of the three.js range: a conveyor
// moving at 60 BPM with a shot on every beat (one early miss among them),
// reporting the knock-downs. Built by the browser test; the product never imports it.
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { ShotEvent } from '../shotEvents';
import { ShootingStage } from '../ShootingStage';
import { shootingSceneOf } from '../shootingVariant';

interface StageWindow {
  __stage?: { knocked: boolean[]; shots: number };
}

const INTERVAL_MS = 1000;
const scene = shootingSceneOf(new URLSearchParams(location.search).get('scene'));
const report = { knocked: [] as boolean[], shots: 0 };
(window as StageWindow).__stage = report;

function Harness() {
  const [progress, setProgress] = useState(-1);
  const [events, setEvents] = useState<ShotEvent[]>([]);
  useEffect(() => {
    const start = performance.now();
    let fired = -1;
    let frame = requestAnimationFrame(function step(now) {
      const p = (now - start) / INTERVAL_MS - 1;
      setProgress(p);
      const beat = Math.floor(p);
      if (beat > fired && beat >= 0) {
        fired = beat;
        const miss = beat === 2;
        setEvents((list) => [...list, {
          id: `shot-${beat}`, kind: miss ? 'miss' : 'perfect', error: miss ? -200 : 0, absError: miss ? 200 : 0, index: beat,
        }]);
        report.shots += 1;
      }
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  return (
    <div style={{ position: 'fixed', inset: 0 }}>
      <ShootingStage
        scene={scene}
        events={events}
        progress={progress}
        perfectWindow={60}
        intervalMs={INTERVAL_MS}
        paused={false}
        onTargetKnockedDown={(perfect) => report.knocked.push(perfect)}
      />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(<Harness />);
