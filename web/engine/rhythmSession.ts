// One round of the rhythm engine without React: audio context life cycle,
// lead-in, its beats on the shared beat loop, taps, pause and finish.
import type { SoundMode } from './audioVolumes';
import {
  BeatLoop, SoundCursor, type BeatFrame, type BeatLoopEnv, type ScheduledSound, type SoundWindow,
} from './beatLoop';
import { answeredTrial, missedTrial } from './engineTrials';
import type { EngineHit, ExtraTap, MissedBeat, RhythmTrial } from './engineTypes';
import { loadMusicLayersEnabled, musicLayerLevel, scheduleMusicLayer } from './musicLayers';
import { addPausedTime, resetPausedTotal } from './pausedTotal';
import { scheduleClick } from './rhythmAudio';
import { isInLeadIn, leadInCountdown, leadInGain } from './rhythmLeadIn';
import { RhythmRound, totalBeatsFor } from './rhythmRound';
import {
  beatBallPercent, beatPhase, compensateAudioTime, correctThresholdMs, countsForCombo, gradeTap, isHitGrade,
  perfectWindowMs,
} from './rhythmTiming';
import { compensateTapTime } from './tapTime';
import { heardBeatAt, noteOtherSound } from './heardSounds';
import { measuredAgain, UnheardTaps } from './unheardTaps';
import type { TapMeta } from './wristTap';

export const DEFAULT_PAUSE_REASON = '休息一下，准备好后继续。';
export const AUTO_PAUSE_REASON = '已切到其他窗口，训练已暂停。';
export const SUSPEND_FAILED_REASON = '声音暂停失败，请结束本次训练。';
export const RESUME_FAILED_REASON = '声音未恢复，请再次点击继续。';
export const START_FAILED_REASON = '声音未能启动，请点击继续重试，或放弃本局返回。';
export const CLOCK_STALL_REASON = '节拍时钟停住了，请点击继续重试，或放弃本局返回。';

/** Delay from the audio start to the first lead-in click (s). */
export const LEAD_IN_DELAY_SECONDS = 0.8;
export const LEAD_IN_BEATS = 3;

export interface SessionConfig {
  bpm: number;
  durationSeconds: number;
  soundMode: SoundMode;
  musicVolume: number;
}

/** Options consulted in their latest form whenever they are needed. */
export interface SessionLiveOptions {
  startLevel: number;
  perfectOnlyCombo?: boolean;
  finish: (trials: RhythmTrial[], startedAt: string) => void;
  onHit?: (hit: EngineHit) => void;
  onMissedBeat?: (miss: MissedBeat) => void;
  onExtraTap?: (extra: ExtraTap) => void;
  silentBeat?: (beatIndex: number) => boolean;
}

export interface PublishedState {
  paused: boolean;
  pauseReason: string;
  leadIn: number;
  beat: number;
  remaining: number;
  elapsed: number;
  ballX: number;
  phase: number;
  position: number;
  trials: RhythmTrial[];
  combo: number;
  hitCount: number;
}

export interface SessionEnv extends BeatLoopEnv {
  createContext: () => AudioContext | null;
  options: () => SessionLiveOptions;
  publish: (patch: Partial<PublishedState>) => void;
  /** Whether wrist taps can reach the round; their latency holds misses back until the taps tell it. */
  wristLive?: boolean;
}

export function initialPublished(durationSeconds: number, paused = false, pauseReason = ''): PublishedState {
  return {
    paused, pauseReason, leadIn: 0, beat: 0, remaining: durationSeconds, elapsed: 0,
    ballX: beatBallPercent(0), phase: 0, position: 0, trials: [], combo: 0, hitCount: 0,
  };
}

export class RhythmSession {
  readonly total: number;
  readonly intervalMs: number;
  readonly beatSeconds: number;
  context: AudioContext | null = null;
  round: RhythmRound | null = null;
  trials: RhythmTrial[] = [];
  combo = 0;
  hitCount = 0;
  startedAt: string;
  paused: boolean;
  finished = false;
  tornDown = false;
  startFailed = false;
  private pauseStart = 0;
  private layersOn = true;
  private loop: BeatLoop | null = null;
  private readonly unheard = new UnheardTaps();
  /** The clicks of the lead-in (indices -3..-1) and of every beat, in time order. */
  private readonly clicks = new SoundCursor((k) => this.clickTime(k), -LEAD_IN_BEATS);

  constructor(
    readonly config: SessionConfig,
    private readonly env: SessionEnv,
    mountedAt: string,
    pausedAtStart?: { since: number },
  ) {
    this.total = totalBeatsFor(config.durationSeconds, config.bpm);
    this.intervalMs = 60000 / config.bpm;
    this.beatSeconds = this.intervalMs / 1000;
    this.startedAt = mountedAt;
    this.paused = pausedAtStart !== undefined;
    if (pausedAtStart) this.pauseStart = pausedAtStart.since;
  }

  get pauseSince(): number {
    return this.pauseStart;
  }

  /** Begins the round with a prepared context, or a new one. */
  async start(prepared: AudioContext | null): Promise<void> {
    resetPausedTotal();
    this.context = prepared ?? this.env.createContext();
    if (!this.context) {
      this.failStart();
      return;
    }
    if (!(await this.begin(false))) this.failStart();
  }

  private failStart(): void {
    if (this.tornDown) return;
    this.startFailed = true;
    if (!this.paused) this.pauseStart = this.env.now();
    this.paused = true;
    this.env.publish({ paused: true, pauseReason: START_FAILED_REASON });
  }

  /** Resumes the context and lays out the round; false when the audio would not start. */
  private async begin(retrying: boolean): Promise<boolean> {
    const context = this.context as AudioContext;
    try {
      await context.resume();
    } catch {
      return false;
    }
    if (this.tornDown) return true;
    if (this.paused && !retrying) {
      try {
        await context.suspend();
      } catch {
        // the pause already shows; the beat may keep running until resumed
      }
      if (this.tornDown) return true;
    }
    this.startFailed = false;
    this.startedAt = new Date().toISOString();
    // The record's duration starts here: a pause that began earlier counts from now.
    if (this.paused) this.pauseStart = this.env.now();
    const b = this.beatSeconds;
    const first = context.currentTime + LEAD_IN_DELAY_SECONDS + LEAD_IN_BEATS * b;
    this.layersOn = loadMusicLayersEnabled();
    this.round = new RhythmRound({ first, beatSeconds: b, total: this.total });
    const loop = new BeatLoop(this.env, {
      frame: (frame) => this.step(frame),
      sounds: (window) => this.sounds(window),
      // A clock that stands or a context that stops by itself holds the round with the clock message.
      stall: () => this.pause(CLOCK_STALL_REASON),
    }, { clock: 'audio', wristLive: this.env.wristLive });
    this.loop = loop;
    if (this.paused && !retrying) await loop.pause();
    loop.start(context);
    // Beats open for taps from the start: a timed round's all, an open-ended one's next ten.
    const now = this.env.now();
    const clock = loop.readClock(now);
    if (clock) this.round.scheduleFor(this.round.position(clock.toAudio(now)));
    return true;
  }

  /** Audio time of click k: lead-in clicks are -3..-1, beats 0..total-1. */
  private clickTime(k: number): number | undefined {
    const round = this.round;
    if (!round || (!round.unlimited && k >= round.total)) return undefined;
    return round.beatTime(k);
  }

  private sounds(window: SoundWindow): ScheduledSound[] {
    const context = this.context as AudioContext;
    const { soundMode, musicVolume } = this.config;
    const sounds: ScheduledSound[] = [];
    for (const k of this.clicks.take(window)) {
      // silentBeat does not apply to the lead-in.
      if (k >= 0 && this.env.options().silentBeat?.(k)) continue;
      const t = this.clickTime(k) as number;
      const volume = k < 0 ? musicVolume * leadInGain : musicVolume;
      sounds.push({ time: t, nodes: scheduleClick(context, soundMode, compensateAudioTime(t), context.destination, volume) });
    }
    return sounds;
  }

  /** Music layers follow the combo, so each is placed only shortly before its beat. */
  private scheduleLayers(p: number): void {
    const round = this.round as RhythmRound;
    const context = this.context as AudioContext;
    if (!this.layersOn) return;
    for (const k of round.layerBeatsFor(p)) {
      const level = musicLayerLevel(this.combo);
      if (level <= 0 || this.env.options().silentBeat?.(k)) continue;
      const t = round.beatTime(k);
      // its hi-hat sounds between the beats: no beat of the heard clock
      noteOtherSound(context, t + round.beatSeconds / 2);
      this.loop?.track(t, scheduleMusicLayer(context, level, k, compensateAudioTime(t), round.beatSeconds, this.config.musicVolume));
    }
  }

  private step(frame: BeatFrame): void {
    if (this.tornDown || this.finished) return;
    const round = this.round as RhythmRound;
    const clock = frame.clock;
    if (!clock) return;
    const a = clock.toAudio(frame.now);
    const p = round.position(a);
    round.scheduleFor(p);
    this.scheduleLayers(p);

    // Misses and the end are judged only as far as every tap has surely arrived.
    const missed = round.takeMisses(clock.toAudio(frame.judgedTo));
    if (missed.length > 0) {
      const stamp = new Date().toISOString();
      for (const k of missed) {
        this.combo = 0;
        const expectedAt = clock.toPage(round.beatTime(k));
        this.trials = [...this.trials, missedTrial(expectedAt, this.intervalMs, stamp)];
        this.env.options().onMissedBeat?.({ index: k, expectedAt, combo: 0 });
      }
    }

    this.measureHeardTaps(frame.now);

    const { durationSeconds } = this.config;
    const beat = Math.max(0, Math.floor(p) + 1);
    this.env.publish({
      ballX: beatBallPercent(p),
      phase: beatPhase(p),
      position: p,
      leadIn: leadInCountdown(p),
      beat: round.unlimited ? beat : Math.min(beat, this.total),
      elapsed: Math.max(0, Math.floor(a - round.first)),
      remaining: round.unlimited
        ? durationSeconds
        : Math.min(durationSeconds, Math.max(0, Math.ceil(round.first + this.total * round.beatSeconds - a))),
      trials: this.trials,
      combo: this.combo,
    });

    if (round.isOver(a) && !round.hasOpenBeats()) {
      this.finished = true;
      this.loop?.stop();
      this.env.options().finish(this.trials, this.startedAt);
    }
  }

  /** Taps that came before their beat was heard, measured again against it now that it is. */
  private measureHeardTaps(now: number): void {
    const context = this.context;
    if (!context) return;
    const heard = this.unheard.settle((s) => heardBeatAt(context, s), now);
    if (heard.length === 0) return;
    const { startLevel } = this.env.options();
    const threshold = correctThresholdMs(startLevel);
    const perfect = perfectWindowMs(startLevel);
    this.trials = this.trials.map((trial) => {
      const beat = heard.find((h) => h.key === trial.id);
      if (!beat) return trial;
      const again = measuredAgain(trial, beat, threshold);
      this.hitCount += Number(isHitGrade(gradeTap(again.timingErrorMs, perfect)))
        - Number(isHitGrade(gradeTap(trial.timingErrorMs, perfect)));
      return again;
    });
    this.env.publish({ trials: this.trials, hitCount: this.hitCount });
  }

  tap(time?: unknown, meta?: TapMeta): EngineHit | null {
    const context = this.context;
    const round = this.round;
    const loop = this.loop;
    const timeGiven = typeof time === 'number' && Number.isFinite(time);
    loop?.noteTap(meta?.inputSource ?? (timeGiven ? 'keyboard' : 'screen'), meta?.inputLatencyMs);
    if (!context || !round || !loop || this.paused || this.finished || this.tornDown) return null;
    if (context.state !== 'running' || !round.hasScheduled()) return null;
    const tapAt = timeGiven ? time : compensateTapTime(this.env.now(), 'screen');
    const clock = loop.readClock();
    if (!clock) return null;
    const aT = clock.toAudio(tapAt);
    if (isInLeadIn(round.position(aT))) return null;
    const options = this.env.options();
    const match = round.claim(aT, this.intervalMs);
    if (!match) {
      this.combo = 0;
      this.env.publish({ combo: 0 });
      options.onExtraTap?.({ tapAt });
      return null;
    }
    // From the same reading of the clock mapping as the tap itself: a second
    // reading may find the output timestamp moved and disagree with the error.
    // Kept to the microsecond, so float noise does not show in stored times.
    // A beat already heard is measured against where it was heard (a sound whose start was cut included).
    const heard = heardBeatAt(context, match.time);
    const expectedAt = Math.round((heard ?? tapAt - (aT - match.time) * 1000) * 1000) / 1000;
    const error = Math.round(heard === null ? (aT - match.time) * 1000 : tapAt - heard) + 0;
    const kind = gradeTap(error, perfectWindowMs(options.startLevel));
    if (isHitGrade(kind)) this.hitCount += 1;
    this.combo = countsForCombo(kind, options.perfectOnlyCombo ?? false) ? this.combo + 1 : 0;
    const hit: EngineHit = {
      kind, error, absError: Math.abs(error), index: match.index, combo: this.combo, tapAt, expectedAt,
    };
    const trial = answeredTrial(hit, correctThresholdMs(options.startLevel), timeGiven, meta, new Date().toISOString());
    if (heard === null) this.unheard.add(trial.id, match.time, tapAt, expectedAt);
    this.trials = [...this.trials, trial];
    this.env.publish({ trials: this.trials, combo: this.combo, hitCount: this.hitCount });
    options.onHit?.(hit);
    return hit;
  }

  pause(reason: string = DEFAULT_PAUSE_REASON): void {
    if (this.finished || this.paused || this.tornDown) return;
    this.paused = true;
    this.pauseStart = this.env.now();
    this.env.publish({ paused: true, pauseReason: reason });
    if (this.startFailed) return;
    void this.loop?.pause().then((suspended) => {
      if (!suspended && this.paused && !this.tornDown) this.env.publish({ pauseReason: SUSPEND_FAILED_REASON });
    });
  }

  async resume(): Promise<void> {
    if (this.finished || this.tornDown) return;
    if (this.startFailed) {
      await this.retryStart();
      return;
    }
    const loop = this.loop;
    if (!loop) return;
    if (!(await loop.resume())) {
      if (!this.tornDown && this.paused) this.env.publish({ pauseReason: RESUME_FAILED_REASON });
      return;
    }
    if (this.tornDown || !this.paused) return;
    this.paused = false;
    addPausedTime(this.env.now() - this.pauseStart);
    this.env.publish({ paused: false, pauseReason: '' });
  }

  /** A round whose audio never started gets another try; its wait is not a pause. */
  private async retryStart(): Promise<void> {
    this.context ??= this.env.createContext();
    if (!this.context) return;
    if (!(await this.begin(true)) || this.tornDown) return;
    this.paused = false;
    this.env.publish({ paused: false, pauseReason: '' });
  }

  finishNow(): void {
    if (this.finished || this.tornDown) return;
    this.measureHeardTaps(this.env.now());
    this.finished = true;
    this.loop?.stop();
    this.context?.suspend().catch(() => undefined);
    this.env.options().finish(this.trials, this.startedAt);
  }

  teardown(): void {
    if (this.tornDown) return;
    this.tornDown = true;
    this.loop?.dispose();
    this.context?.close().catch(() => undefined);
  }
}
