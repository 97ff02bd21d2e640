// The hit rate in a gold ring that fills clockwise from twelve o'clock.
const RADIUS = 170;
const LENGTH = 2 * Math.PI * RADIUS;

export function ReportRing({ hitRate }: { hitRate: number | null }) {
  const share = hitRate === null ? 0 : Math.min(100, Math.max(0, hitRate)) / 100;
  return (
    <div className="rar-ring">
      <svg viewBox="0 0 440 440" aria-hidden="true">
        <defs>
          <filter id="rar-ring-glow" x="-20%" y="-20%" width="140%" height="140%">
            <feGaussianBlur stdDeviation="6" result="blur" />
            <feMerge>
              <feMergeNode in="blur" />
              <feMergeNode in="SourceGraphic" />
            </feMerge>
          </filter>
        </defs>
        <circle cx="220" cy="220" r={RADIUS} fill="none" stroke="#ffffff14" strokeWidth="22" />
        {share > 0 && (
          <circle
            className="rar-ring-arc" cx="220" cy="220" r={RADIUS} fill="none" stroke="#ffd66b" strokeWidth="22"
            strokeLinecap="round" strokeDasharray={`${share * LENGTH} ${LENGTH}`} transform="rotate(-90 220 220)"
            filter="url(#rar-ring-glow)"
          />
        )}
      </svg>
      <div className="rar-ring-text">
        <span className="rar-ring-label">跟上鼓点</span>
        {hitRate === null ? (
          <span className="rar-ring-value">—</span>
        ) : (
          <span className="rar-ring-value">{hitRate}<small>%</small></span>
        )}
      </div>
    </div>
  );
}
