// One two-hand round without React or audio: its schedule, windows and
// deadlines, the notes due to sound, misses, taps graded into trials, combo and
// per-hand feedback. The game feeds it audio-clock times and positions.
import type { RhythmTrial } from '../../records/trainingTypes';
import type { MotionTap } from '../../engine/motionTypes';
import { perfectWindowMs } from '../../engine/rhythmTiming';
import type { Hand } from '../../engine/keyBindings';
import { dualStageHands, type DualGuideStage, type DualRhythmConfig } from './dualRhythmConfig';
import { dualSchedule, dualStageBeats, type DualTarget } from './dualPattern';
import {
  DUAL_MAX_WINDOW_MS, dualDeadlineOrder, dualTargetWindowMs, firstAtOrAfter, gradeDualHit, matchDualTap, type DualHitGrade,
} from './dualMatching';

export type DualNoteState = DualHitGrade | 'miss';
export type DualFeedbackKind = DualNoteState | 'extra';

export interface DualFeedback {
  kind: DualFeedbackKind;
  text: string;
}

export interface DualRoundTrial extends RhythmTrial {
  hand: Hand;
  deviceId?: string;
  patternId: string;
  cycleIndex: number;
  guidanceStage?: DualGuideStage;
  guidanceRound?: number;
}

export interface DualRoundSetup {
  config: DualRhythmConfig;
  bpm: number;
  startLevel: number;
  durationSeconds: number;
  guideStage?: DualGuideStage;
  guideRound?: number;
}

export interface DualRoundShape {
  beatMs: number;
  beatSeconds: number;
  unlimited: boolean;
  visibleBeats: number;
  totalBeats: number;
  activeHands: Hand[];
}

export const UNLIMITED_CHUNK_BEATS = 512;
const UNLIMITED_MARGIN_BEATS = 16;
/** Lead-in kicks sound on the last three of the four lead-in beats. */
export const LEAD_IN_KICKS = 3;

export const MISS_FEEDBACK = '漏拍 · 跟上下一颗音符';
export const EXTRA_FEEDBACK = '多打了一下 · 等下一颗音符';

export function dualRoundShape(setup: DualRoundSetup): DualRoundShape {
  const beatMs = 60000 / setup.bpm;
  const guided = setup.guideStage !== undefined;
  const unlimited = !guided && !(setup.durationSeconds > 0);
  let totalBeats: number;
  if (guided) totalBeats = dualStageBeats(setup.config, setup.guideStage as DualGuideStage);
  else if (unlimited) totalBeats = UNLIMITED_CHUNK_BEATS;
  else totalBeats = Math.max(1, (setup.durationSeconds * setup.bpm) / 60);
  return {
    beatMs,
    beatSeconds: beatMs / 1000,
    unlimited,
    visibleBeats: guided ? 2 : 4,
    totalBeats,
    activeHands: guided ? dualStageHands(setup.guideStage) : ['left', 'right'],
  };
}

export function hitFeedback(grade: DualHitGrade, errorMs: number): DualFeedback {
  const n = Math.round(Math.abs(errorMs));
  if (grade === 'perfect') return { kind: grade, text: '准确' };
  return { kind: grade, text: grade === 'early' ? `早了 ${n} ms` : `晚了 ${n} ms` };
}

export interface DualRoundEnv {
  uuid: () => string;
  /** ISO 8601 wall time of a page-clock moment. */
  isoAt: (pageMs: number) => string;
  pageNow: () => number;
}

export const browserRoundEnv: DualRoundEnv = {
  uuid: () => crypto.randomUUID(),
  isoAt: (pageMs) => new Date(Date.now() - (performance.now() - pageMs)).toISOString(),
  pageNow: () => performance.now(),
};

export interface DualTapReport {
  hand: Hand;
  /** Page-clock ms. */
  time: number;
  /** Beats from the first beat. */
  position: number;
  /** Page time at which the note at a given beat is heard. */
  pageTimeOfBeat: (beatIndex: number) => number;
  /** Page time (ms) at which the beat was heard, where its sound's onset was heard already. */
  heardTimeOfBeat?: (beatIndex: number) => number | null;
  motion?: MotionTap;
}

export type DualTapOutcome = 'ignored' | 'extra' | 'hit';

export class DualRound {
  readonly shape: DualRoundShape;
  schedule: DualTarget[] = [];
  scored: DualTarget[] = [];
  windows = new Map<string, number>();
  deadlines: DualTarget[] = [];
  readonly consumed = new Set<string>();
  readonly states = new Map<string, DualNoteState>();
  readonly trials: DualRoundTrial[] = [];
  combo = 0;
  readonly feedback: Partial<Record<Hand, DualFeedback>> = {};
  finished = false;
  private deadlineIndex = 0;
  private readonly levelPerfectMs: number;

  constructor(private readonly setup: DualRoundSetup, private readonly env: DualRoundEnv = browserRoundEnv) {
    this.shape = dualRoundShape(setup);
    this.levelPerfectMs = perfectWindowMs(setup.startLevel);
    this.build();
  }

  private build(): void {
    const { beatMs, activeHands, totalBeats } = this.shape;
    this.schedule = dualSchedule(this.setup.config, totalBeats);
    this.scored = this.schedule.filter((n) => activeHands.includes(n.hand));
    this.windows = dualTargetWindowMs(this.schedule, beatMs);
    this.deadlines = dualDeadlineOrder(this.scored, beatMs, this.windows);
  }

  isActive(hand: Hand): boolean {
    return this.shape.activeHands.includes(hand);
  }

  /** An unlimited round grows by 512 beats whenever the position comes within 16 beats of its end. */
  grow(position: number): boolean {
    if (!this.shape.unlimited || !Number.isFinite(position)) return false;
    let grew = false;
    while (position >= this.shape.totalBeats - UNLIMITED_MARGIN_BEATS) {
      this.shape.totalBeats += UNLIMITED_CHUNK_BEATS;
      grew = true;
    }
    if (grew) this.build();
    return grew;
  }

  /** Audio time of a note. */
  noteTime(firstBeat: number, target: DualTarget): number {
    return firstBeat + target.beatIndex * this.shape.beatSeconds;
  }

  /**
   * Sound `index` of the round on the audio clock, in time order: the lead-in
   * kicks (-3..-1, one beat apart before the first beat), then every note of
   * both hands (assisted hands too: the game always plays the whole pattern).
   */
  sound(index: number, firstBeat: number): { time: number; target?: DualTarget } | undefined {
    if (index < 0) return index >= -LEAD_IN_KICKS ? { time: firstBeat + index * this.shape.beatSeconds } : undefined;
    const target = this.schedule[index];
    return target && { time: this.noteTime(firstBeat, target), target };
  }

  /**
   * Turns every untouched note whose window has passed into a miss, judged up
   * to `heardJudged`: the audio time heard when the last tap that surely
   * reached the page was made.
   */
  collectMisses(heardJudged: number, firstBeat: number, pageTimeOfAudio: (audio: number) => number): number {
    let found = 0;
    while (this.deadlineIndex < this.deadlines.length) {
      const target = this.deadlines[this.deadlineIndex];
      if (this.consumed.has(target.id)) {
        this.deadlineIndex += 1;
        continue;
      }
      const window = this.windows.get(target.id) ?? 0;
      const time = this.noteTime(firstBeat, target);
      if (heardJudged <= time + window / 1000) break;
      this.deadlineIndex += 1;
      this.consumed.add(target.id);
      this.states.set(target.id, 'miss');
      const expected = Math.round(pageTimeOfAudio(time));
      const windowMs = Math.round(window);
      this.addTrial({
        id: this.env.uuid(),
        expectedAtMs: expected,
        tapAtMs: expected + windowMs,
        timingErrorMs: windowMs,
        correct: false,
        reactionTimeMs: windowMs,
        answeredAt: this.env.isoAt(this.env.pageNow()),
        inputSource: 'none',
        hand: target.hand,
        patternId: target.patternId,
        cycleIndex: target.cycleIndex,
      });
      this.feedback[target.hand] = { kind: 'miss', text: MISS_FEEDBACK };
      found += 1;
    }
    return found;
  }

  /** Timed rounds and stages end once the position reached the end and every scored note is settled. */
  isComplete(position: number): boolean {
    return !this.shape.unlimited && position >= this.shape.totalBeats && this.deadlineIndex >= this.deadlines.length;
  }

  tap(report: DualTapReport): DualTapOutcome {
    const { hand, time, position, motion } = report;
    const { beatMs, totalBeats } = this.shape;
    if (this.finished || !this.isActive(hand)) return 'ignored';
    if (!(position >= -DUAL_MAX_WINDOW_MS / beatMs)) return 'ignored';
    const match = matchDualTap(this.scored, this.consumed, hand, position, beatMs, this.windows);
    const wrist = motion !== undefined;
    const source = {
      answeredAt: this.env.isoAt(time),
      inputSource: wrist ? 'wrist' : 'screen',
      ...(wrist ? { inputLatencyMs: motion.latencyMs as number, inputDeviceName: motion.deviceName } : {}),
      hand,
      ...(wrist ? { deviceId: motion.deviceId } : {}),
    };
    const tapAtMs = Math.round(time);
    if (!match) {
      if (position < 0 || position >= totalBeats) return 'ignored';
      const next = this.scored[firstAtOrAfter(this.scored, position)] ?? this.scored[this.scored.length - 1];
      this.addTrial({
        id: this.env.uuid(),
        tapAtMs,
        ...source,
        expectedAtMs: tapAtMs,
        timingErrorMs: 0,
        correct: false,
        reactionTimeMs: 0,
        extraTap: true,
        patternId: next?.patternId ?? 'notation',
        cycleIndex: next?.cycleIndex ?? 0,
      });
      this.feedback[hand] = { kind: 'extra', text: EXTRA_FEEDBACK };
      return 'extra';
    }
    const { target } = match;
    const heard = report.heardTimeOfBeat?.(target.beatIndex) ?? null;
    const errorMs = heard === null ? match.errorMs : time - heard;
    const grade = gradeDualHit(errorMs, this.levelPerfectMs, this.windows.get(target.id) ?? 0);
    this.consumed.add(target.id);
    this.states.set(target.id, grade);
    const error = Math.round(errorMs) + 0;
    this.addTrial({
      id: this.env.uuid(),
      tapAtMs,
      ...source,
      expectedAtMs: Math.round(heard ?? report.pageTimeOfBeat(target.beatIndex)),
      timingErrorMs: error,
      correct: true,
      reactionTimeMs: Math.abs(error),
      patternId: target.patternId,
      cycleIndex: target.cycleIndex,
    });
    this.feedback[hand] = hitFeedback(grade, errorMs);
    return 'hit';
  }

  private addTrial(trial: DualRoundTrial): void {
    this.combo = trial.correct ? this.combo + 1 : 0;
    const stage = this.setup.guideStage;
    if (stage !== undefined && stage !== 'demo') {
      trial.guidanceStage = stage;
      trial.guidanceRound = this.setup.guideRound ?? 1;
    }
    this.trials.push(trial);
  }

  /** A hit's trial measured again against its beat as heard (page ms), the tap having come at page time tapAt. */
  measureAgain(id: string, tapAt: number, heardAt: number): void {
    const trial = this.trials.find((t) => t.id === id);
    if (!trial || trial.extraTap) return;
    const error = Math.round(tapAt - heardAt) + 0;
    trial.expectedAtMs = Math.round(heardAt);
    trial.timingErrorMs = error;
    trial.reactionTimeMs = Math.abs(error);
  }

  /** Marks the round finished; true only the first time. */
  finish(): boolean {
    if (this.finished) return false;
    this.finished = true;
    return true;
  }
}
