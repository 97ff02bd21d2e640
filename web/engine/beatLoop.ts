// The chores every beat round's frame loop shares, behind an injected env:
// one frame after another, the clock read once a frame, sounds put on the
// audio clock a fixed time ahead, the watch for a clock that stands, a context
// that stops by itself and frames that stall, pause and resume, and how long
// judgements wait for taps still on their way. Each game keeps its own beat
// schedule and rules and is told of a stall to act on it as its rules say.
import { forgetAudioClock, readAudioClock, type ClockMapping } from './audioClock';
import { hostMessageLag } from './hostLag';
import { ClockWatch, InputHorizon, InputLatency, type TapInput } from './inputHorizon';
import { SoundLedger } from './soundLedger';
import { pageStampPairs } from './tapTime';

/**
 * How far ahead of the heard time sounds are put on the audio clock (s): a
 * page drawing a heavy scene (shaders compiled on the processor) can stand
 * for seconds, and a beat not yet scheduled then never sounds.
 */
export const LOOK_AHEAD_SECONDS = 3;
/** A sound whose time passed by more than this when it falls due is not played (s). */
export const LATE_SOUND_SECONDS = 0.025;

/** `clock`: the audio clock stood; `stopped`: the context stopped by itself; `frames`: frames came too far apart. */
export type StallKind = 'clock' | 'stopped' | 'frames';

export interface BeatLoopEnv {
  now: () => number;
  requestFrame: (step: () => void) => number;
  cancelFrame: (id: number) => void;
}

/** The page's own clock and animation frames. */
export const pageFrames: BeatLoopEnv = {
  now: () => performance.now(),
  requestFrame: (step) => requestAnimationFrame(() => step()),
  cancelFrame: (id) => cancelAnimationFrame(id),
};

/** What one frame read. */
export interface BeatFrame {
  /** Page time of the frame (ms). */
  now: number;
  /** ms since the previous frame, or since the loop started or resumed. */
  gapMs: number;
  /** The audio clock's mapping; null on a page-clock loop whose audio is not running. */
  clock: ClockMapping | null;
  /** Page time (ms) up to which every tap has surely reached the page. */
  judgedTo: number;
}

/** Audio times (s): sounds due up to `until` are put on the clock; those before `from` are late. */
export interface SoundWindow {
  from: number;
  until: number;
}

export interface ScheduledSound {
  time: number;
  nodes: AudioScheduledSourceNode[];
}

export interface BeatLoopHooks {
  /** The game's own work of a frame. */
  frame: (frame: BeatFrame) => void;
  /** The sounds of the game's schedule that fall within the window. */
  sounds?: (window: SoundWindow, frame: BeatFrame | null) => ScheduledSound[];
  /** A stall; the game pauses or ends as its rules say. The frame that found it is used for nothing else. */
  stall: (kind: StallKind, gapMs: number) => void;
}

export interface BeatLoopOptions {
  /**
   * `audio`: the context's clock is the round's clock and stops while paused;
   * `page`: the round keeps page time, and its context only sounds.
   */
  clock: 'audio' | 'page';
  /** A gap between frames beyond this (ms) is a stall; none is watched when absent. */
  maxFrameGapMs?: number;
  /** Whether wrist taps can reach the round; their latency holds judgements back until their taps tell it. */
  wristLive?: boolean;
}

export class BeatLoop {
  readonly horizon: InputHorizon;
  private context: AudioContext | null = null;
  private started = false;
  private stopped = false;
  private pausedFlag = false;
  private frameId: number | null = null;
  private lastFrame = 0;
  private readonly watch = new ClockWatch();
  private readonly ledger = new SoundLedger();

  constructor(
    private readonly env: BeatLoopEnv,
    private readonly hooks: BeatLoopHooks,
    private readonly options: BeatLoopOptions,
  ) {
    this.horizon = new InputHorizon(
      new InputLatency(options.wristLive ?? false),
      () => pageStampPairs.oldestPending(this.env.now()),
      () => hostMessageLag.recentMs(this.env.now()),
    );
  }

  get paused(): boolean {
    return this.pausedFlag;
  }

  /** Running: started, not stopped and not paused. */
  get running(): boolean {
    return this.started && !this.stopped && !this.pausedFlag;
  }

  /** How long judgements wait for the taps of the input in use (ms). */
  get holdBackMs(): number {
    return this.horizon.holdBackMs;
  }

  /** A tap of this input reached the round; a wrist tap brings its sensor's latency (ms). */
  noteTap(input: TapInput, latencyMs?: number | null): void {
    this.horizon.latency.note(input, latencyMs ?? undefined);
  }

  /** The clock mapping at page time now (the page clock when not given). */
  readClock(now = this.env.now()): ClockMapping | null {
    const context = this.context;
    if (!context || (this.options.clock === 'page' && context.state !== 'running')) return null;
    return readAudioClock(context, now);
  }

  /** Begins the frames on the round's context, already resumed (a page-clock loop may have none). */
  start(context: AudioContext | null): void {
    if (this.started || this.stopped) return;
    this.started = true;
    this.context = context;
    this.lastFrame = this.env.now();
    if (context && this.options.clock === 'audio') context.addEventListener?.('statechange', this.watchState);
    this.scheduleSounds(null, this.lastFrame);
    if (!this.pausedFlag) this.request();
  }

  /** No more frames; what is scheduled keeps sounding (a finished round suspends its context itself). */
  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.cancel();
    this.context?.removeEventListener?.('statechange', this.watchState);
  }

  /** Stops the loop and every sound it put on the clock (the game closes its context). */
  dispose(): void {
    this.stop();
    this.ledger.stopAll();
  }

  /** Stops every sound put on the clock; the game takes its schedule up again where it wants it. */
  stopSounds(): void {
    this.ledger.stopAll();
  }

  /** Keeps a sound the game put on the clock itself, so that it is stopped with the others. */
  track(time: number, nodes: AudioScheduledSourceNode[]): void {
    this.ledger.add(time, nodes);
  }

  /**
   * Holds the frames; an audio-clock loop suspends its context, which holds
   * the beat and every sound in place. Answers whether that suspension worked.
   */
  async pause(): Promise<boolean> {
    if (this.pausedFlag || this.stopped) return true;
    this.pausedFlag = true;
    this.cancel();
    const context = this.context;
    if (this.options.clock === 'page') {
      this.ledger.stopAll();
      return true;
    }
    // A context that stopped by itself has nothing to suspend.
    if (!context || context.state !== 'running') return true;
    try {
      await context.suspend();
      return true;
    } catch {
      return false;
    }
  }

  /** Resumes the context and the frames; false when the context would not resume. */
  async resume(): Promise<boolean> {
    if (this.stopped) return false;
    const context = this.context;
    if (context && this.options.clock === 'audio') {
      try {
        await context.resume();
      } catch {
        return false;
      }
      if (this.stopped) return false;
    }
    if (!this.pausedFlag) return true;
    this.pausedFlag = false;
    // After a pause the audio clock has moved against the page's; taps and frames start afresh.
    this.watch.reset();
    this.horizon.reset();
    if (context) forgetAudioClock(context);
    this.lastFrame = this.env.now();
    if (this.started) this.request();
    return true;
  }

  /**
   * For a tap or an end that comes between frames: true (and the game told)
   * when the frames have stood longer than the watch allows.
   */
  framesStalled(now = this.env.now()): boolean {
    const limit = this.options.maxFrameGapMs;
    if (!this.running || limit === undefined || !(now - this.lastFrame > limit)) return false;
    this.hooks.stall('frames', now - this.lastFrame);
    return true;
  }

  private request(): void {
    if (this.frameId === null) this.frameId = this.env.requestFrame(this.step);
  }

  private cancel(): void {
    if (this.frameId !== null) this.env.cancelFrame(this.frameId);
    this.frameId = null;
  }

  private readonly watchState = (): void => {
    const context = this.context;
    if (!this.running || !context || context.state === 'running') return;
    this.hooks.stall('stopped', 0);
  };

  private readonly step = (): void => {
    this.frameId = null;
    if (!this.running) return;
    const now = this.env.now();
    const gapMs = now - this.lastFrame;
    this.lastFrame = now;
    const context = this.context;
    const limit = this.options.maxFrameGapMs;
    if (this.options.clock === 'audio' && context && context.state !== 'running') {
      this.hooks.stall('stopped', gapMs);
    } else if (limit !== undefined && gapMs > limit) {
      this.hooks.stall('frames', gapMs);
    } else if (this.options.clock === 'audio' && context && this.watch.stalled(context.currentTime, now)) {
      // The raw clock: the fitted mapping runs on over readings it does not trust.
      this.hooks.stall('clock', gapMs);
    } else {
      const frame: BeatFrame = { now, gapMs, clock: this.readClock(now), judgedTo: this.horizon.frame(now) };
      this.scheduleSounds(frame, now);
      this.hooks.frame(frame);
    }
    if (this.running) this.request();
  };

  private scheduleSounds(frame: BeatFrame | null, now: number): void {
    const context = this.context;
    if (!this.hooks.sounds || !context || context.state !== 'running') return;
    const clock = frame?.clock ?? this.readClock(now);
    if (!clock) return;
    const window = { from: context.currentTime - LATE_SOUND_SECONDS, until: clock.toAudio(now) + LOOK_AHEAD_SECONDS };
    for (const sound of this.hooks.sounds(window, frame)) this.ledger.add(sound.time, sound.nodes);
    this.ledger.forgetBefore(context.currentTime);
  }
}

/**
 * Walks a beat schedule in time order: each sound is handed to the look-ahead
 * once, when its time comes within the window; one already late is passed
 * over. `timeOf` answers the audio time of an index, or undefined past the
 * schedule's end; times never decrease with the index.
 */
export class SoundCursor {
  private next: number;

  constructor(private readonly timeOf: (index: number) => number | undefined, first = 0) {
    this.next = first;
  }

  take(window: SoundWindow): number[] {
    const due: number[] = [];
    for (let time = this.timeOf(this.next); time !== undefined && time <= window.until; time = this.timeOf(this.next)) {
      if (time >= window.from) due.push(this.next);
      this.next += 1;
    }
    return due;
  }

  /** Takes the schedule up again from this index (after its sounds were stopped). */
  rewindTo(index: number): void {
    this.next = index;
  }
}
