// Stand-ins for the game UI kit's pause overlay, feedback text and combo
// counter, with the kit's props and classes, for as long as this branch builds
// without the kit itself; the beats counter is the one already on main.
import { useEffect, useRef } from 'react';
import { ComboMilestone, comboTier, type RhythmEngineHandle } from '../engine';

export { BeatsCounter, LeadInCountdown } from '../games/color/roundKit';
import { LeadInCountdown } from '../games/color/roundKit';

export type PausableRound = Pick<RhythmEngineHandle, 'paused' | 'pause' | 'pauseReason' | 'resume' | 'finishNow' | 'trials' | 'leadIn'>;

export function PauseOverlay({ rhythm, cancel }: { rhythm: PausableRound; cancel: () => void }) {
  const latest = useRef(rhythm);
  latest.current = rhythm;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.code !== 'Escape' || event.repeat) return;
      event.preventDefault();
      if (!latest.current.paused) latest.current.pause();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
  if (!rhythm.paused) return <LeadInCountdown count={rhythm.leadIn} />;
  const hits = rhythm.trials.filter((t) => t.correct).length;
  return (
    <div className="adventure-pause" role="dialog" aria-modal="true" aria-label="休息一下" onClick={(e) => e.stopPropagation()}>
      <div className="adventure-pause-card">
        <div className="adventure-pause-line">节拍、进度已暂停</div>
        <h2>休息一下</h2>
        <p className="adventure-pause-reason">{rhythm.pauseReason}</p>
        <div className="adventure-pause-hits">
          <strong>{hits}</strong>
          <small>已命中</small>
        </div>
        <div className="adventure-pause-actions">
          <button type="button" className="primary" onClick={() => void rhythm.resume()}>继续训练</button>
          <button type="button" disabled={rhythm.trials.length === 0} onClick={() => rhythm.finishNow()}>结束并保存本次练习</button>
          <button type="button" className="ghost" onClick={() => cancel()}>放弃本局并返回</button>
        </div>
      </div>
    </div>
  );
}

const MS_PATTERN = /([+-]?\d+(?:\.\d+)?)\s*ms/;

export function FeedbackText({ text, tone }: { text: string; tone: string }) {
  const head = text.split(' · ')[0].replace(MS_PATTERN, '').trim().replace('PERFECT', '完美');
  const match = MS_PATTERN.exec(text);
  let error: number | null = null;
  if (match) {
    const value = Number(match[1]);
    const signed = /^[+-]/.test(match[1]);
    error = signed ? value : /早|提前|不足|左侧/.test(text) ? -value : value;
  }
  const marker = error === null ? null : 50 + Math.max(-1, Math.min(1, error / 150)) * 46;
  return (
    <strong className={['rp-fb', tone, marker !== null && 'with-meter'].filter(Boolean).join(' ')}>
      <span className="rp-fb-title">{head}</span>
      {marker !== null && (
        <span className="rp-fb-meter" aria-hidden="true">
          <span className="rp-fb-word">早</span>
          <span className="rp-fb-bar"><span className="rp-fb-marker" style={{ left: `${marker}%` }} /></span>
          <span className="rp-fb-word">晚</span>
        </span>
      )}
    </strong>
  );
}

export function ComboCounter({ combo }: { combo: number }) {
  return (
    <>
      <div className={['rhythm-streak', comboTier(combo), combo >= 50 && 'mega'].filter(Boolean).join(' ')} aria-label={`连击 ${combo} 次`}>
        <span className="rhythm-streak-label">连击</span>
        <strong key={combo} className="rhythm-streak-count">{combo}</strong>
      </div>
      <ComboMilestone combo={combo} />
    </>
  );
}
