// One drive run without React: the lead-in, a clock of active driving time on
// the shared beat loop (page time; the audio only sounds), the metronome, taps
// handed to the drive session, feedback, pause, the settings dialog's hold
// and the run's end. The screen state goes out through the injected publish.
import { BeatLoop, SoundCursor, type BeatFrame, type BeatLoopEnv, type ScheduledSound, type SoundWindow } from '../../engine/beatLoop';
import { DRIVE_FEEDBACK_MS, DRIVE_SENSOR_UNAVAILABLE, driveRefusedTapHint, driveTrialFeedback } from './driveFeedback';
import {
  driveBeatMs, driveCountdown, driveLeadInMs, drivePublishEveryMs, driveStallLimitMs,
} from './driveRunHud';
import {
  driveIsRapidChallenge, driveLevelAt, driveProgress, driveTaskOf, normalizeDriveSettings, type DriveMode, type DriveSettings,
} from './driveSettings';
import type { DriveLane } from './driveRoute';
import {
  DriveSession, emptyDriveSnapshot, type DriveHand, type DriveSnapshot, type DriveTapMeta, type DriveTrial,
} from './driveSession';
import { DRIVE_CLICK_GAIN, DRIVE_LEAD_IN_GAIN, drivePageToAudioTime, playDriveSound, scheduleDriveClick } from './driveSound';
import { driveSummary } from './driveSummary';

export interface DriveRunStats {
  elapsedMs: number;
  totalTaps: number;
  distance: number;
  endReason: 'collisions' | 'completed' | 'stopped';
  maxLevel: number;
}

/** What the screen shows of the game. */
export interface DriveRunView {
  settings: DriveSettings;
  running: boolean;
  paused: boolean;
  dialogOpen: boolean;
  countdown: number;
  snapshot: DriveSnapshot;
  crashCount: number;
  feedback: string;
}

export function initialDriveView(settings: DriveSettings): DriveRunView {
  return {
    settings, running: false, paused: false, dialogOpen: false, countdown: 0, snapshot: emptyDriveSnapshot, crashCount: 0, feedback: '',
  };
}

/** Options read in their latest form whenever they are needed. */
export interface DriveRunOptions {
  cancel: () => void;
  finish: (trials: DriveTrial[], startedAt: string, settings: DriveSettings, stats: DriveRunStats) => void;
}

type Timer = ReturnType<typeof setTimeout>;

export interface DriveRunEnv extends BeatLoopEnv {
  createContext: () => AudioContext | null;
  options: () => DriveRunOptions;
  publish: (patch: Partial<DriveRunView>) => void;
  saveSettings: (settings: DriveSettings) => void;
  setTimer: (run: () => void, ms: number) => Timer;
  clearTimer: (id: Timer) => void;
  /** Whether wrist taps of this input mode can reach the run; their latency holds judgements back until their taps tell it. */
  wristLive: (mode: DriveMode) => boolean;
}

export class DriveRun {
  settings: DriveSettings;
  session: DriveSession | null = null;
  running = false;
  paused = false;
  dialogOpen = false;
  finished = false;
  private activeMs = 0;
  private lastFrameAt = 0;
  /** Page time of the end of the lead-in; 0 once driving. */
  private runStartAt = 0;
  private startedAt = '';
  /** Frames, clicks, the stall watch and the hold-back of the run. */
  private loop: BeatLoop | null = null;
  /** The clicks of the rhythm task: lead-in clicks -3..-1, then one per beat of run time. */
  private clicks: SoundCursor | null = null;
  private pausedAt = 0;
  private pauseBeforeDialog = false;
  private countdown = 0;
  private audio: AudioContext | null = null;
  private feedbackTimer: Timer | undefined;
  private reacted = 0;
  private lastPublish = Number.NEGATIVE_INFINITY;
  private crashCount = 0;

  constructor(settings: DriveSettings, private readonly env: DriveRunEnv) {
    this.settings = settings;
  }

  /** Driving: the run is on and its lead-in over. */
  get driving(): boolean {
    return this.running && this.runStartAt === 0;
  }

  chooseSettings(settings: DriveSettings): void {
    this.settings = settings;
    this.env.publish({ settings });
  }

  /** Page time of run time 0: the end of the lead-in, or where the run clock places it while driving. */
  private runZeroAt(): number {
    return this.runStartAt !== 0 ? this.runStartAt : this.lastFrameAt - this.activeMs;
  }

  private setCountdown(value: number): void {
    this.countdown = value;
    this.env.publish({ countdown: value });
  }

  private setFeedback(feedback: string): void {
    this.env.publish({ feedback });
  }

  start(): void {
    const s = normalizeDriveSettings(this.settings);
    this.env.saveSettings(s);
    this.chooseSettings(s);
    this.session = new DriveSession(s);
    this.finished = false;
    this.activeMs = 0;
    this.reacted = 0;
    const now = this.env.now();
    const lead = driveLeadInMs(s);
    this.runStartAt = now + lead;
    this.startedAt = new Date(Date.now() + lead).toISOString();
    this.lastFrameAt = now;
    this.lastPublish = Number.NEGATIVE_INFINITY;
    this.env.publish({ snapshot: emptyDriveSnapshot });
    this.setCountdown(3);
    this.running = true;
    this.paused = false;
    this.dialogOpen = false;
    this.env.publish({ running: true, paused: false, feedback: '', dialogOpen: false });
    if (!this.audio) this.audio = this.env.createContext();
    this.audio?.resume().catch(() => undefined);
    const beat = driveBeatMs(s);
    this.clicks = driveTaskOf(s) === 'rhythm' ? new SoundCursor((k) => k * beat, -3) : null;
    this.loop?.dispose();
    // The run keeps page time; its audio only sounds, and a long frame gap is not driven.
    this.loop = new BeatLoop(this.env, {
      frame: (f) => this.frame(f),
      sounds: (window, f) => this.sounds(window, f),
      stall: () => {
        if (this.driving && !this.finished) this.setPaused(true);
      },
    }, { clock: 'page', maxFrameGapMs: driveStallLimitMs(s), wristLive: this.env.wristLive(s.mode) });
    this.loop.start(this.audio);
  }

  setPaused(next: boolean): void {
    const now = this.env.now();
    if (next && !this.paused) {
      this.pausedAt = now;
      // The clicks stop with the run; those not yet heard are placed again after the pause.
      void this.loop?.pause();
      const session = this.session;
      if (session && this.clicks) this.clicks.rewindTo(Math.ceil((now - this.runZeroAt()) / driveBeatMs(session.config)));
    } else if (!next && this.paused) {
      // A pause during the lead-in lengthens it rather than eating it.
      if (this.runStartAt !== 0) this.runStartAt += now - this.pausedAt;
      this.lastFrameAt = now;
      void this.loop?.resume();
    }
    this.paused = next;
    this.env.publish({ paused: next });
  }

  /** Escape: closes the dialog, else pauses or continues the run. */
  escape(): void {
    if (this.dialogOpen) this.closeDialog();
    else if (this.running && !this.finished) this.setPaused(!this.paused);
  }

  /** Focus lost or the page hidden. */
  pauseRun(): void {
    if (this.running && !this.finished) this.setPaused(true);
  }

  openDialog(): void {
    this.pauseBeforeDialog = this.paused;
    this.dialogOpen = true;
    this.env.publish({ dialogOpen: true });
    if (this.running) this.setPaused(true);
  }

  closeDialog(): void {
    if (!this.dialogOpen) return;
    this.dialogOpen = false;
    this.env.publish({ dialogOpen: false });
    if (this.running) this.setPaused(this.pauseBeforeDialog);
  }

  /** The back button: a run being driven ends with its record; otherwise the game is left. */
  back(): void {
    if (this.driving) this.finish();
    else this.env.options().cancel();
  }

  sensorUnavailable(): void {
    this.setFeedback(DRIVE_SENSOR_UNAVAILABLE);
  }

  finish(): void {
    const session = this.session;
    if (this.finished || !session) return;
    this.finished = true;
    this.loop?.dispose();
    session.finish(this.activeMs);
    const end = session.endedAtMs ?? this.activeMs;
    const config = session.config;
    this.env.options().finish([...session.trials], this.startedAt, { ...config }, {
      elapsedMs: end,
      totalTaps: session.totalTaps,
      distance: Math.round(driveProgress(config, end) * 100),
      endReason: session.endReason ?? 'stopped',
      maxLevel: driveLevelAt(config, end),
    });
  }

  /** A tap of one hand at page time pageTime (now when not given); wrist taps bring their meta. */
  tap(hand: DriveHand, meta?: DriveTapMeta, pageTime = this.env.now()): void {
    const session = this.session;
    this.loop?.noteTap(meta ? 'wrist' : 'screen', meta?.latencyMs);
    if (!session || !this.running || this.paused || this.finished) return;
    const now = this.env.now();
    if (this.runStartAt !== 0 && now < this.runStartAt) return;
    const runTime = this.runStartAt !== 0
      ? Math.max(0, pageTime - this.runStartAt)
      : Math.max(0, this.activeMs + pageTime - this.lastFrameAt);
    const accepted = session.tap(hand, runTime, meta);
    // The hint stays until the next judged target clears it or replaces it.
    if (accepted === false) this.setFeedback(driveRefusedTapHint(driveIsRapidChallenge(session.config)));
    playDriveSound(this.audio, 'tap');
  }

  /** The scene drew a cue: its lane, when the cue may be shown now. */
  cueShown(id: string): DriveLane | undefined {
    if (!this.session) return undefined;
    const runTime = Math.max(this.activeMs, this.activeMs + this.env.now() - this.lastFrameAt);
    return this.session.markCueShown(id, runTime);
  }

  /** The game ends with its screen: no feedback left to clear, no sound left behind. */
  teardown(): void {
    this.finished = true;
    if (this.feedbackTimer !== undefined) this.env.clearTimer(this.feedbackTimer);
    this.loop?.dispose();
    this.audio?.close().catch(() => undefined);
  }

  /** Feedback for every newly judged target; each restarts the clearing timer. */
  private react(session: DriveSession, trials: DriveTrial[]): void {
    const rapid = driveIsRapidChallenge(session.config);
    const task = driveTaskOf(session.config);
    for (let i = this.reacted; i < trials.length; i += 1) {
      const { streak } = driveSummary(trials.slice(0, i + 1));
      const result = driveTrialFeedback(trials[i], { task, rapid, collisions: session.collisions, streak });
      if (this.feedbackTimer !== undefined) this.env.clearTimer(this.feedbackTimer);
      this.feedbackTimer = this.env.setTimer(() => this.setFeedback(''), DRIVE_FEEDBACK_MS);
      if (result.text !== undefined) this.setFeedback(result.text);
      if (result.sound) playDriveSound(this.audio, result.sound);
      if (result.crash) {
        this.crashCount += 1;
        this.env.publish({ crashCount: this.crashCount });
      }
    }
    this.reacted = trials.length;
  }

  private frame({ now, gapMs, judgedTo }: BeatFrame): void {
    const session = this.session;
    if (!session || this.finished || this.paused) return;
    const config = session.config;
    if (this.runStartAt !== 0 && now < this.runStartAt) {
      const count = driveCountdown(config, now, this.runStartAt);
      if (count !== this.countdown) this.setCountdown(count);
      return;
    }
    let counted = gapMs;
    if (this.runStartAt !== 0) {
      // Run time starts at the end of the lead-in, not at the previous frame.
      counted = Math.min(gapMs, now - this.runStartAt);
      this.runStartAt = 0;
      this.startedAt = new Date().toISOString();
      this.setCountdown(0);
    }
    this.activeMs += counted;
    this.lastFrameAt = now;
    // A target is judged once every tap that could be its own has surely arrived.
    session.settleMs = now - judgedTo;
    const snap = session.advance(this.activeMs);
    if (snap.trials.length > this.reacted) this.react(session, snap.trials);
    if (now - this.lastPublish > drivePublishEveryMs(config) || session.ended) {
      this.lastPublish = now;
      this.env.publish({ snapshot: { ...snap, trials: [...snap.trials] } });
    }
    if (session.ended) this.finish();
  }

  /** The metronome's clicks due within the window, on the run clock. */
  private sounds(window: SoundWindow, frame: BeatFrame | null): ScheduledSound[] {
    const audio = this.audio;
    const mapping = frame?.clock ?? this.loop?.readClock() ?? null;
    if (!audio || !mapping || !this.clicks || !this.session || this.paused) return [];
    const zero = this.runZeroAt();
    const beat = driveBeatMs(this.session.config);
    const due = this.clicks.take({ from: mapping.toPage(window.from) - zero, until: mapping.toPage(window.until) - zero });
    return due.map((k) => {
      const at = drivePageToAudioTime(audio, zero + k * beat, mapping);
      return { time: at, nodes: [scheduleDriveClick(audio, at, k < 0 ? DRIVE_LEAD_IN_GAIN : DRIVE_CLICK_GAIN)] };
    });
  }
}
