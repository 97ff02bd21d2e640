import type { CSSProperties } from 'react';
import { fireworksLayout } from './sportsRound';
import type { Sport } from './sportsRound';

/** The celebration of a perfect make or a dead-centre goal; re-created by its key. */
export function SportsFireworks({ sport }: { sport: Sport }) {
  const { top, bursts } = fireworksLayout(sport);
  return (
    <div className="sports-fireworks" style={{ top: `${top}%` }} aria-hidden="true">
      {bursts.map((burst, t) => (
        <div
          key={t}
          className="sports-burst"
          style={{ '--bx': `${burst.x}px`, '--by': `${burst.y}px`, '--delay': `${burst.delay}s`, '--hue': burst.hue } as CSSProperties}
        >
          <span className="sports-burst-core" />
          {burst.particles.map((p, r) => (
            <span
              key={r}
              className="sports-spark"
              style={{
                '--angle': `${p.angleDeg}deg`, '--dist': `${p.distance}px`, '--spark-delay': `${burst.delay + p.delay}s`,
                '--light': `${p.lightness}%`,
              } as CSSProperties}
            />
          ))}
        </div>
      ))}
    </div>
  );
}
