import type { CSSProperties, ReactNode } from 'react';
import { engineScreenTapHandlers, type RhythmEngineHandle } from '../../engine';
import { BeatsCounter, PauseOverlay } from '../../gameKit';
import { pictureUrl } from '../../gameKit/taskPictures';
import './BeatSyncScreen.css';

const TICKS = [10, 30, 70, 90];
const brainPicture = pictureUrl('rhythm-report-cerebellum');

export interface BeatSyncScreenProps {
  engine: RhythmEngineHandle;
  cancel: () => void;
  /** The combo counter, or a placeholder in its place. */
  combo: ReactNode;
  /** While true the beats are silent: the stage shows only the cue and the counter hides. */
  silent?: boolean;
  feedback: ReactNode;
  /** Layers over the whole screen, such as a flash. */
  overlay?: ReactNode;
  className?: string;
  style?: CSSProperties;
}

/** The screen both built-in games share: top bar, beat-ball stage, feedback slot and pause dialog; the round takes the keys. */
export function BeatSyncScreen({ engine, cancel, combo, silent = false, feedback, overlay, className, style }: BeatSyncScreenProps) {
  const classes = ['training-screen', 'rp-sync', silent && 'silent', className].filter(Boolean).join(' ');
  return (
    <div className={classes} style={style}>
      <div className="rp-sync-bg" aria-hidden="true" />
      {brainPicture && <img className="rp-sync-brain" src={brainPicture} alt="" aria-hidden="true" />}
      {overlay}
      <div className="rp-sync-top">
        {engine.unlimited ? (
          <button type="button" className="rp-ghost" onClick={() => engine.finishNow()}>
            完成训练
          </button>
        ) : (
          <button type="button" className="rp-ghost" onClick={() => engine.pause()}>
            Ⅱ 暂停
          </button>
        )}
        <div className="rp-sync-combo">{combo}</div>
        {!silent && <BeatsCounter done={engine.beat} total={engine.unlimited ? null : engine.totalBeats} />}
      </div>
      <button type="button" className="rp-sync-stage" aria-label="节拍击掌区域" {...engineScreenTapHandlers(engine.tap)}>
        {silent ? (
          <span className="rp-continue-cue">继续拍</span>
        ) : (
          <>
            <span className="rp-sync-line" />
            {TICKS.map((at) => (
              <span key={at} className="rp-sync-tick" style={{ left: `${at}%` }} />
            ))}
            <span className="rp-sync-zone" />
            <span key={engine.beat} className="rp-sync-pulse" />
            <span className="rp-sync-ball" style={{ left: `${engine.ballX}%` }} />
          </>
        )}
      </button>
      <div className="rp-sync-fb-slot" aria-live="polite">
        {feedback}
      </div>
      <PauseOverlay rhythm={engine} cancel={cancel} />
    </div>
  );
}
