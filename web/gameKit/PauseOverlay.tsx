import { useEffect, useId, useRef, type KeyboardEvent } from 'react';
import type { RhythmEngineHandle } from '../engine';
import { keepTabInDialog } from './dialogFocus';
import { LeadInCountdown } from './LeadInCountdown';
import './PauseOverlay.css';

export type PausableRound = Pick<
  RhythmEngineHandle,
  'paused' | 'pause' | 'pauseReason' | 'resume' | 'finishNow' | 'trials' | 'leadIn'
>;

export interface PauseOverlayProps {
  rhythm: PausableRound;
  cancel: () => void;
}

/**
 * The count-in while the round runs; Escape pauses; while paused, a modal
 * dialog that keeps the focus and the clicks to itself.
 */
export function PauseOverlay({ rhythm, cancel }: PauseOverlayProps) {
  const latest = useRef(rhythm);
  latest.current = rhythm;
  const dialogRef = useRef<HTMLDivElement>(null);
  const headingId = useId();

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.code !== 'Escape' || event.repeat) return;
      event.preventDefault();
      if (!latest.current.paused) latest.current.pause();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  useEffect(() => {
    if (rhythm.paused) dialogRef.current?.focus();
  }, [rhythm.paused]);

  if (!rhythm.paused) return <LeadInCountdown count={rhythm.leadIn} />;

  const hits = rhythm.trials.filter((t) => t.correct).length;
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget && (event.key === ' ' || event.key === 'Enter')) {
      event.preventDefault();
      return;
    }
    keepTabInDialog(event);
  };

  return (
    <div
      ref={dialogRef}
      className="adventure-pause"
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      tabIndex={-1}
      onKeyDown={onKeyDown}
      onClick={(event) => event.stopPropagation()}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <div className="adventure-pause-card">
        <div className="adventure-pause-symbol" aria-hidden="true">Ⅱ</div>
        <div className="adventure-pause-line">节拍、进度已暂停</div>
        <h2 id={headingId}>休息一下</h2>
        <p className="adventure-pause-reason">{rhythm.pauseReason}</p>
        <div className="adventure-pause-hits">
          <strong>{hits}</strong>
          <small>已命中</small>
        </div>
        <div className="adventure-pause-actions">
          <button type="button" className="primary" onClick={() => void rhythm.resume()}>
            继续训练
          </button>
          <button type="button" disabled={rhythm.trials.length === 0} onClick={() => rhythm.finishNow()}>
            结束并保存本次练习
          </button>
          <button type="button" className="ghost" onClick={() => cancel()}>
            放弃本局并返回
          </button>
        </div>
      </div>
    </div>
  );
}
