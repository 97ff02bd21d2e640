import { beatsProgress } from './beatsProgress';
import './BeatsCounter.css';

export interface BeatsCounterProps {
  done: number;
  /** Beats in the round; null for an open-ended round. */
  total: number | null;
  className?: string;
}

export function BeatsCounter({ done, total, className = '' }: BeatsCounterProps) {
  const progress = beatsProgress(done, total);
  const classes = ['rp-beats', className].filter(Boolean).join(' ');
  if (progress.openEnded) {
    return (
      <div className={classes} aria-label={`第 ${progress.done} 拍`}>
        第<strong>{progress.done}</strong>
        <small>拍</small>
      </div>
    );
  }
  const { remaining, counted } = progress;
  return (
    <div className={classes} aria-label={`剩余 ${remaining} 拍，已完成 ${counted} 拍`}>
      <div className="rp-beats-left">
        剩余<strong>{remaining}</strong>
        <small>拍</small>
      </div>
      <div className="rp-beats-bar">
        <div className="rp-beats-fill" style={{ width: `${(counted / progress.total) * 100}%` }} />
      </div>
      <div className="rp-beats-done">
        已完成 {counted}/{progress.total}
      </div>
    </div>
  );
}
