// The blade, the juice and the screen flash; each is keyed by its counter so
// every increment starts it afresh.
import type { CSSProperties } from 'react';
import './FruitEffects.css';

const DROPLETS = 22;

export function FruitSlash({ count }: { count: number }) {
  if (count === 0) return null;
  return (
    <div key={count} className="fruit-slash" aria-hidden="true">
      <span className="fruit-slash-trail" />
      <span className="fruit-slash-blade" />
      <span className="fruit-slash-rift" />
    </div>
  );
}

export function JuiceSplash({ count }: { count: number }) {
  if (count === 0) return null;
  return (
    <div key={count} className="fruit-juice" aria-hidden="true">
      {Array.from({ length: DROPLETS }, (_, i) => (
        <span key={i} className="fruit-juice-drop" style={{ '--angle': `${i * 36}deg` } as CSSProperties} />
      ))}
    </div>
  );
}

export function ScreenFlash({ count }: { count: number }) {
  if (count === 0) return null;
  return <div key={count} className="fruit-flash" aria-hidden="true" />;
}
