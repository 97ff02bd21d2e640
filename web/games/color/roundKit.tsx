// The beats counter and count-in of the game UI kit, with the kit's classes,
// for as long as this branch builds without the kit itself.
export function BeatsCounter({ done, total, className = '' }: { done: number; total: number | null; className?: string }) {
  const whole = Math.max(0, Math.floor(Number.isFinite(done) ? done : 0));
  const classes = ['rp-beats', className].filter(Boolean).join(' ');
  if (total === null || !Number.isFinite(total)) {
    return (
      <div className={classes} aria-label={`第 ${whole} 拍`}>
        第<strong>{whole}</strong>
        <small>拍</small>
      </div>
    );
  }
  const rounded = Math.max(1, Math.round(total));
  const counted = Math.min(whole, rounded);
  return (
    <div className={classes} aria-label={`剩余 ${rounded - counted} 拍，已完成 ${counted} 拍`}>
      <div className="rp-beats-left">
        剩余<strong>{rounded - counted}</strong>
        <small>拍</small>
      </div>
      <div className="rp-beats-bar">
        <div className="rp-beats-fill" style={{ width: `${(counted / rounded) * 100}%` }} />
      </div>
      <div className="rp-beats-done">
        已完成 {counted}/{rounded}
      </div>
    </div>
  );
}

export function LeadInCountdown({ count }: { count: number }) {
  if (!count) return null;
  return (
    <div className="rhythm-lead-in" aria-live="polite" aria-label={`预备 ${count}`}>
      <small>预备</small>
      <strong key={count}>{count}</strong>
    </div>
  );
}
