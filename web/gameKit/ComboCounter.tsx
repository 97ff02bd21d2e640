import { ComboMilestone, comboTier } from '../engine';
import './ComboCounter.css';

const MEGA_FROM = 50;

/** The running combo, coloured by its tier, with the engine's milestone pop-up beside it. */
export function ComboCounter({ combo }: { combo: number }) {
  const classes = ['rhythm-streak', comboTier(combo), combo >= MEGA_FROM && 'mega'].filter(Boolean).join(' ');
  return (
    <>
      <div className={classes} aria-label={`连击 ${combo} 次`}>
        <span className="rhythm-streak-label">连击</span>
        <strong key={combo} className="rhythm-streak-count">{combo}</strong>
      </div>
      <ComboMilestone combo={combo} />
    </>
  );
}
