// One colour-cue round without React: its audio clock and drum clicks on the
// shared beat loop, the start, taps handed to the cue session, verdicts with
// tones, pause, stalls and the delayed end. The screen state goes out through
// the injected publish; everything it needs from the page comes in its env.
import type { ClockMapping } from '../../engine/audioClock';
import { BeatLoop, SoundCursor, type BeatLoopEnv, type ScheduledSound, type SoundWindow, type StallKind } from '../../engine/beatLoop';
import { leadInGain } from '../../engine/rhythmLeadIn';
import { scheduleClick } from '../../engine/rhythmAudio';
import { compensateTapTime } from '../../engine/tapTime';
import { isClockStall, readColorClock, skipStall, stallThresholdMs, type ColorClock } from './colorClock';
import {
  FEEDBACK_SHOWN_MS, colorFeedbackText, colorFeedbackTiming, playColorFeedbackTone, refreshColorStreak, type ColorFeedback,
} from './colorFeedback';
import { colorLevelOf, colorTaskOf, normalizeColorSettings, type ColorSettings, type NormalColorSettings } from './colorModel';
import { ColorSession, type ColorCue, type ColorHand, type ColorTrial } from './colorSession';
import type { ColorVerdict } from './colorVerdicts';

export type ColorPhase = 'ready' | 'running' | 'paused' | 'finishing';

export const COLOR_STALL_ALERT = '画面短暂卡顿，练习已暂停。点击继续后接着练。';
export const COLOR_SOUND_ALERT = '声音未能启动，请再次点击开始。';
export const COLOR_CLOCK_ALERT = '节拍时钟停住了，练习已暂停。点击继续重试，或退出练习。';
export const COLOR_SENSOR_ALERT = '左右设备暂未连接，可先使用屏幕或按键练习。';
export const FINISH_DELAY_MS = 650;
const LEAD_IN_BEATS = 3;
const GRID_CELLS = 12;

/** What the screen shows of the round. */
export interface ColorRoundView {
  phase: ColorPhase;
  /** Round time of the last frame (ms); minus infinity before the first. */
  displayMs: number;
  streak: number;
  footer: ColorFeedback | null;
  cells: Array<ColorFeedback | null>;
  trialCount: number;
  exitConfirm: boolean;
  alert: string;
}

export const initialColorView: ColorRoundView = {
  phase: 'ready',
  displayMs: Number.NEGATIVE_INFINITY,
  streak: 0,
  footer: null,
  cells: Array<ColorFeedback | null>(GRID_CELLS).fill(null),
  trialCount: 0,
  exitConfirm: false,
  alert: '',
};

/** Options read in their latest form whenever they are needed. */
export interface ColorRoundOptions {
  soundMode: string;
  musicVolume: number;
  effectsVolume: number;
  cancel: () => void;
  finish: (trials: ColorTrial[], startedAt: string, elapsedMs: number, seed: number) => void;
}

export interface ColorRoundEnv extends BeatLoopEnv {
  createContext: () => AudioContext | null;
  options: () => ColorRoundOptions;
  publish: (patch: Partial<ColorRoundView>) => void;
  setTimer: (run: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer: (id: ReturnType<typeof setTimeout>) => void;
  /** Whether wrist taps reach the round through the host; their latency holds verdicts back until their taps tell it. */
  wristLive: boolean;
}

export interface ColorRoundSetup {
  settings: ColorSettings;
  bpm: number;
  durationSeconds: number;
  seed: number;
}

export class ColorRound {
  readonly config: NormalColorSettings;
  readonly seed: number;
  readonly session: ColorSession;
  readonly task: ReturnType<typeof colorTaskOf>;
  readonly sideMode: boolean;
  readonly level: ReturnType<typeof colorLevelOf>;
  readonly interval: number;
  phase: ColorPhase = 'ready';
  started = false;
  finished = false;
  private readonly clock: ColorClock = { context: null, origin: 0, lastMs: Number.NEGATIVE_INFINITY };
  /** The frames, sounds, stall watch and hold-back of the round, once it has a context. */
  private loop: BeatLoop | null = null;
  /** The drum clicks: lead-in clicks -3..-1, then one per cue. */
  private clicks: SoundCursor | null = null;
  private lastFrameMs = 0;
  private startedAt = '';
  private readonly verdicts = new Map<number, ColorVerdict>();
  private resolvedStreak = 0;
  private busy = false;
  private feedbackId = 0;
  private finishTimer: ReturnType<typeof setTimeout> | undefined;
  private cells = initialColorView.cells;

  constructor(setup: ColorRoundSetup, private readonly env: ColorRoundEnv) {
    this.config = normalizeColorSettings(setup.settings);
    this.seed = setup.seed;
    // A cue stays open after its slot as long as taps of the input in use may still be on their way (set by the loop).
    this.session = new ColorSession(this.config, setup.bpm, setup.durationSeconds, setup.seed, 0, true);
    this.task = colorTaskOf(this.config);
    this.sideMode = this.config.input === 'sides' || this.config.level >= 9;
    this.level = colorLevelOf(this.config.level);
    this.interval = this.session.intervalMs;
  }

  get wristLive(): boolean {
    return this.env.wristLive;
  }

  private get context(): AudioContext | null {
    return this.clock.context as AudioContext | null;
  }

  private setPhase(phase: ColorPhase): void {
    this.phase = phase;
    this.env.publish({ phase });
  }

  /** Starts the round, or continues it after a pause; a sound that would not start says so. */
  async start(): Promise<void> {
    this.env.publish({ exitConfirm: false });
    if (this.busy || this.finished) return;
    this.busy = true;
    try {
      let context = this.context;
      if (!context) {
        context = this.env.createContext();
        if (!context) throw new Error('no audio');
        this.clock.context = context;
      }
      this.loop ??= this.makeLoop();
      if (!this.started) {
        await context.resume();
        const beat = this.interval / 1000;
        const leadIn = this.task === 'reaction' ? 0 : LEAD_IN_BEATS;
        this.clock.origin = context.currentTime + 0.4 + leadIn * beat;
        this.clicks = new SoundCursor((i) => this.clickTime(i), -leadIn);
        this.started = true;
        this.startedAt = new Date().toISOString();
        this.env.publish({ alert: '' });
        this.setPhase('running');
        this.loop.start(context);
      } else {
        if (!(await this.loop.resume())) throw new Error('no sound');
        this.env.publish({ alert: '' });
        this.setPhase('running');
      }
    } catch {
      this.env.publish({ alert: COLOR_SOUND_ALERT });
    } finally {
      this.busy = false;
    }
  }

  private makeLoop(): BeatLoop {
    return new BeatLoop(this.env, {
      frame: ({ now, judgedTo, clock }) => this.frame(now, judgedTo, clock),
      sounds: (window) => this.sounds(window),
      stall: (kind) => this.stall(kind),
    }, { clock: 'audio', maxFrameGapMs: stallThresholdMs(this.interval), wristLive: this.env.wristLive });
  }

  pause(): void {
    if (this.phase !== 'running' || this.busy || this.finished) return;
    this.setPhase('paused');
    const loop = this.loop;
    if (!loop) return;
    this.busy = true;
    void loop.pause().finally(() => {
      this.busy = false;
    });
  }

  /** The exit button: leaves before the start, asks once the round has begun. */
  leave(): void {
    if (this.phase === 'finishing') return;
    if (!this.started) {
      this.env.options().cancel();
      return;
    }
    this.pause();
    this.env.publish({ exitConfirm: true });
  }

  sensorUnavailable(): void {
    this.env.publish({ alert: COLOR_SENSOR_ALERT });
  }

  /** Audio time of drum click i: the lead-in clicks (-3..-1) and the cues' beats, 0.65 into each slot. */
  private clickTime(i: number): number | undefined {
    if (this.task === 'reaction' || (i + 1) * this.interval > this.session.durationMs + 0.001) return undefined;
    return this.clock.origin + ((i + 0.65) * this.interval) / 1000;
  }

  private sounds(window: SoundWindow): ScheduledSound[] {
    const context = this.context;
    const clicks = this.clicks;
    if (!context || !clicks) return [];
    const { soundMode, musicVolume } = this.env.options();
    return clicks.take(window).map((i) => {
      const time = this.clickTime(i) as number;
      return { time, nodes: scheduleClick(context, soundMode, time, context.destination, i < 0 ? musicVolume * leadInGain : musicVolume) };
    });
  }

  private stall(kind: StallKind): void {
    if (kind !== 'frames') {
      this.env.publish({ alert: COLOR_CLOCK_ALERT });
      this.pause();
      return;
    }
    // Frames that stood while the beat ran on: the round skips the stretch and waits for the player.
    const reading = readColorClock(this.clock, this.env.now());
    if (!isClockStall(reading, this.lastFrameMs, this.interval)) return;
    skipStall(this.clock, reading, this.lastFrameMs);
    this.loop?.stopSounds();
    this.clicks?.rewindTo(Math.floor(this.lastFrameMs / this.interval));
    this.env.publish({ alert: COLOR_STALL_ALERT });
    this.pause();
  }

  /** A frame that began at page time now; its clock mapping was read then (the sounds scheduled since took time). */
  private frame(now: number, judgedTo: number, mapping: ClockMapping | null): void {
    const session = this.session;
    if (this.phase !== 'running' || this.finished) return;
    const reading = readColorClock(this.clock, now, mapping);
    this.lastFrameMs = Math.max(0, reading);
    // A cue is judged once every tap that could be its own has surely arrived.
    session.settleMs = now - judgedTo;
    this.applyTrials(session.advance(reading));
    // A go cue left untapped shows its miss once its window is surely over, not at its slot's end.
    for (const missed of session.missesDue(reading - session.settleMs)) this.showFeedback(missed, 'miss', false);
    this.env.publish({ displayMs: reading });
    // Cues are made two ahead of the current one.
    const current = Math.max(0, Math.floor(reading / this.interval));
    for (let index = current; index <= current + 2; index += 1) session.cue(index);
    if (reading >= session.durationMs + session.settleMs) this.finish();
  }

  /** A tap of one hand at page time pageTime (now when not given), from the screen, keys or a wrist sensor. */
  tap(hand: ColorHand, pageTime?: number, source = 'screen', latencyMs?: number | null): void {
    const loop = this.loop;
    loop?.noteTap(source === 'wrist' ? 'wrist' : 'screen', latencyMs);
    if (!loop || this.phase !== 'running' || this.finished || this.context?.state !== 'running') return;
    if (loop.framesStalled()) return;
    const session = this.session;
    session.settleMs = loop.holdBackMs;
    const now = this.env.now();
    const reading = readColorClock(this.clock, now);
    const tapPage = pageTime ?? compensateTapTime(now, 'screen');
    const roundTime = reading - Math.max(0, now - tapPage);
    this.applyTrials(session.advance(roundTime));
    const result = session.tap(roundTime, hand, source);
    if (result) {
      this.showFeedback(result.cue, result.kind, result.correct, result.cue.timingTask === 'rhythm' ? result.timingErrorMs : undefined);
    }
  }

  /** Reaction times count from the first frame that showed the cue. */
  markPresented(index: number): void {
    if (this.phase !== 'running') return;
    this.session.markPresented(index, readColorClock(this.clock, this.env.now()));
  }

  /** Judges what is over, stops the beat and hands the round back after a short delay. */
  finish(): void {
    const session = this.session;
    if (this.finished || !this.started) return;
    let at: number;
    if (this.phase === 'paused') at = this.lastFrameMs;
    else {
      if (this.loop?.framesStalled()) return;
      at = readColorClock(this.clock, this.env.now());
    }
    this.applyTrials(session.advance(at));
    this.finished = true;
    this.loop?.stop();
    this.setPhase('finishing');
    this.context?.suspend().catch(() => undefined);
    this.finishTimer = this.env.setTimer(() => {
      this.finishTimer = undefined;
      const elapsed = Math.min(Math.max(0, session.elapsedMs), session.durationMs);
      this.env.options().finish([...session.trials], this.startedAt, elapsed, this.seed);
    }, FINISH_DELAY_MS);
  }

  /** The round ends with its screen: no late finish, no sound left behind. */
  teardown(): void {
    if (this.finishTimer !== undefined) this.env.clearTimer(this.finishTimer);
    this.finishTimer = undefined;
    this.loop?.dispose();
    this.context?.close().catch(() => undefined);
  }

  private showFeedback(cue: ColorCue, kind: ColorVerdict, good: boolean, error?: number): void {
    if (this.verdicts.get(cue.index) === kind) return;
    this.verdicts.set(cue.index, kind);
    const timing = colorFeedbackTiming(kind, error, Math.min(this.config.toleranceMs, 0.3 * this.interval));
    this.feedbackId += 1;
    const item: ColorFeedback = {
      beatIndex: cue.index,
      cell: cue.cell,
      kind,
      good,
      timing,
      text: colorFeedbackText(kind, timing),
      until: this.session.elapsedMs + FEEDBACK_SHOWN_MS,
      id: this.feedbackId,
    };
    this.cells = this.cells.map((old, cell) => (cell === cue.cell ? item : old));
    this.env.publish({ footer: item, cells: this.cells, streak: this.streak() });
    const context = this.context;
    if (this.config.feedbackSound && context) {
      playColorFeedbackTone(context, good, this.env.options().effectsVolume * (kind === 'held' ? 0.55 : 1));
    }
  }

  private applyTrials(trials: ColorTrial[]): void {
    const session = this.session;
    for (const trial of trials) {
      this.resolvedStreak = trial.correct ? this.resolvedStreak + 1 : 0;
      const kind: ColorVerdict = trial.feedbackKind ?? (trial.correct ? (trial.shouldRespond ? 'hit' : 'held') : 'miss');
      const cue = session.cue(trial.beatIndex);
      if (cue) this.showFeedback(cue, kind, trial.correct, trial.timingTask === 'rhythm' ? trial.timingErrorMs : undefined);
      for (const index of this.verdicts.keys()) if (index < trial.beatIndex - 12) this.verdicts.delete(index);
    }
    if (trials.length > 0) this.env.publish({ trialCount: session.trials.length });
    this.env.publish({ streak: this.streak() });
  }

  private streak(): number {
    return refreshColorStreak(this.resolvedStreak, this.verdicts, this.session.resolved);
  }
}
