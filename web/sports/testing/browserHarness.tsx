// A page for the browser tests: the real stage of one sport (from ?sport=),
// with shots fired on demand through window.__sports.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { SportsStage } from '../SportsStage';
import type { ShotEvent, Sport } from '../sportsRound';

declare global {
  interface Window {
    __sports: { shoot: (error: number, kind: ShotEvent['kind']) => void; scores: number };
  }
}

const sport = (new URLSearchParams(location.search).get('sport') ?? 'basketball') as Sport;
window.__sports = { shoot: () => undefined, scores: 0 };

function Harness() {
  const [events, setEvents] = useState<ShotEvent[]>([]);
  window.__sports.shoot = (error, kind) => setEvents((list) => [...list, {
    id: crypto.randomUUID(), kind, error, absError: Math.abs(error), perfectWindow: 80, correctWindow: 150, intervalMs: 1000,
  }]);
  const scored = () => { window.__sports.scores += 1; };
  return (
    <div style={{ position: 'fixed', inset: 0 }}>
      <SportsStage scene={sport} events={events} combo={events.length} onBasketballScore={scored} onSoccerCenterScore={scored} />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(<Harness />);
