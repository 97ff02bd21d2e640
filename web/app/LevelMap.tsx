import { difficultyNames, levelTable } from './levels';
import './LevelMap.css';

export interface LevelMapProps {
  stars: number[];
  unlocked: number;
  selected: number;
  onSelect: (level: number) => void;
}

export function LevelMap({ stars, unlocked, selected, onSelect }: LevelMapProps) {
  const total = stars.reduce((a, b) => a + b, 0);
  const row = levelTable.find((r) => r.n === selected);
  return (
    <div className="level-map">
      <div className="level-map-head">
        <span>闯关</span>
        <span className="level-map-total">★ {total} / 30</span>
      </div>
      <div className="level-map-grid">
        {levelTable.map(({ n }) => {
          const locked = n > unlocked;
          const earned = stars[n - 1] ?? 0;
          const classes = ['level-node', locked && 'locked', n === selected && 'selected', earned === 3 && 'full']
            .filter(Boolean)
            .join(' ');
          return (
            <button
              key={n}
              type="button"
              className={classes}
              disabled={locked}
              aria-pressed={n === selected}
              aria-label={locked ? `第 ${n} 关，未解锁` : `第 ${n} 关，${earned} 颗星`}
              onClick={() => onSelect(n)}
            >
              <span className="level-node-number">{locked ? '🔒' : n}</span>
              <span className="level-node-stars" aria-hidden="true">
                {[0, 1, 2].map((i) => (
                  <span key={i} className={i < earned ? 'lit' : undefined}>
                    ★
                  </span>
                ))}
              </span>
            </button>
          );
        })}
      </div>
      {row && (
        <div className="level-map-line">
          第 {row.n} 关 · {row.bpm} BPM · {difficultyNames[row.difficulty]} · {row.seconds} 秒
        </div>
      )}
    </div>
  );
}
