import './LeadInCountdown.css';

/** The count-in number during the engine's three lead-in clicks; nothing at 0. */
export function LeadInCountdown({ count }: { count: number }) {
  if (!count) return null;
  return (
    <div className="rhythm-lead-in" aria-live="polite" aria-label={`预备 ${count}`}>
      <small>预备</small>
      <strong key={count}>{count}</strong>
    </div>
  );
}
