// What the two-hand round shows: top bar, stage head with count-in and next
// cue, two lanes of falling notes over one hit line, and the hand panels with
// their tap buttons and palms. Drawn from the round's state; keeps only the
// measured track height of its own.
import { useLayoutEffect, useRef, useState } from 'react';
import type { ScreenTapHandlers } from '../../engine/screenTap';
import { ComboMilestone } from '../../engine/ComboMilestone';
import type { KeyBindings, PedalBindings, Hand } from '../../engine/keyBindings';
import { BeatsCounter } from '../../gameKit';
import type { DualGuideStage, DualRhythmConfig } from './dualRhythmConfig';
import { dualNoteByValue } from './dualRhythmConfig';
import { dualPatternForCycle, type DualTarget } from './dualPattern';
import type { DualRound } from './dualRound';
import { HANDS, handInputHint, handName } from './dualHandLabels';
import {
  dualHandMotion, dualLeadInCount, dualNextCue, dualNoteHeight, dualNotesPerBeat, dualNoteTopPercent, dualVisibleNotes,
  type DualHandMotionState,
} from './dualScreenModel';
import { RhythmHandIcon } from './RhythmHandIcon';

export const DUAL_AUDIO_ALERT = '鼓声未能启动，请退出后重新开始。';
export const DUAL_CLOCK_ALERT = '节拍时钟停住了，请退出后重新开始。';
const PLAY_LINE = '跟着手掌抬起、落下，落到横线时拍。';
const DEFAULT_TRACK_HEIGHT = 320;
const PALM_RISE_PX = 52;

const stageTexts: Record<DualGuideStage, { title: string; line: string; exit: string }> = {
  demo: { title: '先看示范', line: '先看手掌抬起、落下，这一段不用拍。', exit: '结束示范' },
  left: { title: '只练左手', line: '右手交给系统，左手落到横线时拍。', exit: '结束这一段' },
  right: { title: '只练右手', line: '左手交给系统，右手落到横线时拍。', exit: '结束这一段' },
  both: { title: '双手一起练', line: PLAY_LINE, exit: '结束这一段' },
};

export function dualScreenTexts(guideStage: DualGuideStage | undefined, unlimited: boolean) {
  if (guideStage) return stageTexts[guideStage];
  return { title: '双手节奏', line: PLAY_LINE, exit: unlimited ? '完成训练' : '退出训练' };
}

function cueText(hands: Hand[]): string {
  if (hands.length === 0) return '这一段完成';
  if (hands.length === 2) return '一起拍';
  return hands[0] === 'left' ? '左手拍' : '右手拍';
}

export type DualTapButtonHandlers = ScreenTapHandlers<HTMLButtonElement>;

export interface DualGameScreenProps {
  round: DualRound;
  position: number;
  config: DualRhythmConfig;
  guideStage?: DualGuideStage;
  /** Why the round cannot go on (sound or clock), or empty. */
  alert: string;
  keys: KeyBindings;
  pedals: PedalBindings;
  onExit: () => void;
  tapHandlers: (hand: Hand) => DualTapButtonHandlers;
}

interface NoteLook {
  className: string;
  label: string;
  mark: string;
}

function noteLook(note: DualTarget, round: DualRound, position: number, cueIds: Set<string>, guided: boolean): NoteLook {
  const far = note.beatIndex - position > 1;
  const cue = cueIds.has(note.id);
  if (!round.isActive(note.hand)) return { className: `assisted${cue ? ' cue' : far ? ' far' : ''}`, label: '系统音符', mark: '' };
  const state = round.states.get(note.id);
  if (state === 'miss') return { className: 'missed', label: '漏拍', mark: guided ? '' : '×' };
  if (state) return { className: `hit ${state === 'perfect' ? 'perfect' : 'near'}`, label: '已命中', mark: guided ? '' : '✓' };
  return { className: cue ? 'pending cue' : far ? 'pending far' : 'pending', label: '待拍音符', mark: '' };
}

export function DualGameScreen(props: DualGameScreenProps) {
  const { round, position, config, guideStage, alert, keys, pedals, onExit, tapHandlers } = props;
  const { shape, schedule } = round;
  const guided = guideStage !== undefined;
  const texts = dualScreenTexts(guideStage, shape.unlimited);
  const trackRef = useRef<HTMLDivElement>(null);
  const [trackHeight, setTrackHeight] = useState(DEFAULT_TRACK_HEIGHT);

  useLayoutEffect(() => {
    const track = trackRef.current;
    if (!track) return undefined;
    const measure = () => {
      if (track.clientHeight > 0) setTrackHeight(track.clientHeight);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(track);
    return () => observer.disconnect();
  }, []);

  const cueNotes = dualNextCue(guideStage === 'demo' ? schedule : round.scored, position);
  const cueHands = cueNotes.map((n) => n.hand);
  const cueIds = new Set(cueNotes.map((n) => n.id));
  const motions: Record<Hand, DualHandMotionState> = {
    left: dualHandMotion(schedule, 'left', position, shape.beatSeconds),
    right: dualHandMotion(schedule, 'right', position, shape.beatSeconds),
  };
  const bothStrike = motions.left.phase === 'strike' && motions.right.phase === 'strike';
  const bothCued = cueHands.length === 2;
  const visible = dualVisibleNotes(schedule, position, shape.visibleBeats);

  const subLabel = (hand: Hand) => {
    if (!round.isActive(hand)) return '系统示范';
    if (config.mode === 'notation') {
      const pattern = dualPatternForCycle(config, 0);
      return dualNoteByValue(hand === 'left' ? pattern.leftNote : pattern.rightNote).label;
    }
    return '跟随鼓声';
  };

  return (
    <>
      <header className="dual-top">
        <button type="button" className="dual-exit" onClick={onExit}>
          {texts.exit}
        </button>
        <h1>{texts.title}</h1>
        <BeatsCounter className="dual-beats" done={Math.max(0, Math.floor(position))} total={shape.unlimited ? null : shape.totalBeats} />
      </header>

      <section className="dual-stage-head">
        <div className="dual-cue" aria-live="polite">
          {position < 0 ? (
            <strong>预备 {dualLeadInCount(position)}</strong>
          ) : (
            <>
              <small>下一下</small>
              <strong>{cueText(cueHands)}</strong>
            </>
          )}
        </div>
        <p className="dual-line">{texts.line}</p>
        {!guided && (
          <div className="dual-combo">
            连击 {round.combo}
            <ComboMilestone combo={round.combo} />
          </div>
        )}
      </section>

      {alert && (
        <p className="dual-alert" role="alert">
          {alert}
        </p>
      )}

      <section className="dual-board" aria-label="音符从上往下落，到白线时拍击">
        {HANDS.map((hand) => {
          const height = dualNoteHeight(trackHeight, shape.visibleBeats, dualNotesPerBeat(config, schedule, position, hand));
          return (
            <div key={hand} className={`dual-lane ${hand}${round.isActive(hand) ? '' : ' assisted'}`}>
              <div className="dual-lane-head">
                <strong>{handName(hand)}</strong>
                <small>{subLabel(hand)}</small>
              </div>
              <div className="dual-track" ref={hand === 'left' ? trackRef : undefined} aria-label={`${handName(hand)}音符轨道`}>
                <span className="dual-track-centre" aria-hidden="true" />
                {visible
                  .filter((n) => n.hand === hand)
                  .map((note) => {
                    const look = noteLook(note, round, position, cueIds, guided);
                    return (
                      <span
                        key={note.id}
                        className={`dual-note ${look.className}${guided ? ' guided' : ''}`}
                        aria-label={look.label}
                        style={{ top: `${dualNoteTopPercent(note.beatIndex, position, shape.visibleBeats)}%`, height: `${height}px` }}
                      >
                        {look.mark}
                      </span>
                    );
                  })}
              </div>
            </div>
          );
        })}
        <div className={`dual-hit-line${bothStrike ? ' gold' : ''}`}>
          <span>到线拍</span>
        </div>
      </section>

      <section className="dual-pads" aria-label="左右手拍击区">
        {HANDS.map((hand) => {
          const active = round.isActive(hand);
          const motion = motions[hand];
          const feedback = round.feedback[hand];
          const classes = [
            'dual-pad', hand, active ? '' : 'assisted', cueHands.includes(hand) ? 'ready' : '', motion.phase === 'strike' ? 'strike' : '',
          ].filter(Boolean);
          return [
            hand === 'right' && bothCued ? (
              <span key="together" className={`dual-together${bothStrike ? ' gold' : ''}`} aria-hidden="true" />
            ) : null,
            <button
              key={hand}
              type="button"
              className={classes.join(' ')}
              aria-label={`${handName(hand)}${active ? '拍击' : '系统示范'}`}
              disabled={alert !== '' || !active}
              {...tapHandlers(hand)}
            >
              <span className="dual-palm" data-phase={motion.phase} data-lift={motion.lift.toFixed(4)}>
                <span className="dual-palm-guide" aria-hidden="true" />
                <span className="dual-palm-icon" style={{ transform: `translateY(${-PALM_RISE_PX * motion.lift}px)` }}>
                  <RhythmHandIcon hand={hand} />
                </span>
                <span className="dual-palm-contact" aria-hidden="true" />
              </span>
              <strong className="dual-pad-name">{handName(hand)}</strong>
              <small className="dual-pad-hint">{active ? handInputHint(hand, keys, pedals) : '系统示范'}</small>
              {!guided && (
                <span className={`dual-pad-feedback ${feedback?.kind ?? ''}`}>{feedback?.text ?? '跟着拍'}</span>
              )}
            </button>,
          ];
        })}
      </section>
    </>
  );
}
