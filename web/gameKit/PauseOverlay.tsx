import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import type { RhythmEngineHandle } from '../engine';
import { keepTabInDialog } from './dialogFocus';
import { LeadInCountdown } from './LeadInCountdown';
import './PauseOverlay.css';

export type PausableRound = Pick<
  RhythmEngineHandle,
  'paused' | 'pause' | 'pauseReason' | 'resume' | 'finishNow' | 'trials' | 'leadIn'
>;

/** One button of the pause dialog: each game offers the choices it allows. */
export interface PauseChoice {
  label: string;
  choose: () => void;
  disabled?: boolean;
  tone?: 'primary' | 'ghost';
}

export interface PauseDialogProps {
  heading: string;
  /** The dialog's accessible name when it differs from the heading. */
  label?: string;
  caption?: ReactNode;
  line?: string;
  reason?: ReactNode;
  /** Correct trials so far; no count when absent. */
  hits?: number;
  choices: PauseChoice[];
  alert?: string;
  /** Focus the first enabled choice (again whenever the heading changes) rather than the dialog. */
  focusFirstChoice?: boolean;
}

function keepKeysInside(event: KeyboardEvent<HTMLDivElement>) {
  if (event.target === event.currentTarget && (event.key === ' ' || event.key === 'Enter')) {
    event.preventDefault();
    return;
  }
  keepTabInDialog(event);
}

/** The modal pause dialog every game shows: it keeps the focus, Tab and the clicks to itself. */
export function PauseDialog({ heading, label, caption, line, reason, hits, choices, alert, focusFirstChoice = false }: PauseDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  const headingId = useId();

  useEffect(() => {
    const dialog = dialogRef.current;
    const target = focusFirstChoice ? dialog?.querySelector<HTMLButtonElement>('button:not(:disabled)') : dialog;
    target?.focus();
  }, [focusFirstChoice, heading]);

  return (
    <div
      ref={dialogRef}
      className="adventure-pause"
      role="dialog"
      aria-modal="true"
      aria-label={label}
      aria-labelledby={label === undefined ? headingId : undefined}
      tabIndex={-1}
      onKeyDown={keepKeysInside}
      onClick={(event) => event.stopPropagation()}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <div className="adventure-pause-card">
        <div className="adventure-pause-symbol" aria-hidden="true">Ⅱ</div>
        {caption !== undefined && <p className="adventure-pause-caption">{caption}</p>}
        {line !== undefined && <div className="adventure-pause-line">{line}</div>}
        <h2 id={headingId}>{heading}</h2>
        {reason !== undefined && <p className="adventure-pause-reason">{reason}</p>}
        {hits !== undefined && (
          <div className="adventure-pause-hits">
            <strong>{hits}</strong>
            <small>已命中</small>
          </div>
        )}
        <div className="adventure-pause-actions">
          {choices.map((choice) => (
            <button
              key={choice.label}
              type="button"
              className={choice.tone}
              disabled={choice.disabled}
              onClick={() => choice.choose()}
            >
              {choice.label}
            </button>
          ))}
        </div>
        {alert && (
          <p className="adventure-pause-alert" role="alert">
            {alert}
          </p>
        )}
      </div>
    </div>
  );
}

export interface PauseOverlayProps {
  rhythm: PausableRound;
  cancel: () => void;
}

/**
 * The engine games' pause: the count-in while the round runs; Escape pauses
 * (and never resumes); while paused, the pause dialog with the engine's choices.
 */
export function PauseOverlay({ rhythm, cancel }: PauseOverlayProps) {
  const latest = useRef(rhythm);
  latest.current = rhythm;

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.code !== 'Escape' || event.repeat) return;
      event.preventDefault();
      if (!latest.current.paused) latest.current.pause();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  if (!rhythm.paused) return <LeadInCountdown count={rhythm.leadIn} />;

  return (
    <PauseDialog
      heading="休息一下"
      line="节拍、进度已暂停"
      reason={rhythm.pauseReason}
      hits={rhythm.trials.filter((t) => t.correct).length}
      choices={[
        { label: '继续训练', tone: 'primary', choose: () => void rhythm.resume() },
        { label: '结束并保存本次练习', disabled: rhythm.trials.length === 0, choose: () => rhythm.finishNow() },
        { label: '放弃本局并返回', tone: 'ghost', choose: () => cancel() },
      ]}
    />
  );
}
