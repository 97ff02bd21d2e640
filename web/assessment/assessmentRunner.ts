// The assessment run without React: readying the input and sound, the
// count-in, 60 s of scheduled clicks on the run's own audio clock, taps
// stamped on that timeline, and the end of the run as completed or
// interrupted. Clock, frames, timers, sound and host calls come from the env.
import type { SoundMode } from '../engine/audioVolumes';
import type { ClockMapping } from '../engine/audioClock';
import { BeatLoop, SoundCursor, type BeatLoopEnv, type StallKind } from '../engine/beatLoop';
import type { BluetoothMotionStatus, MotionDeviceStatus } from '../engine/motionTypes';
import { heardBeatAt } from '../engine/heardSounds';
import { scheduleClick } from '../engine/rhythmAudio';
import { UnheardTaps } from '../engine/unheardTaps';
import { statusMatchesDevice, type TapMeta, type Transport } from '../engine/wristTap';
import { COUNT_IN_SECONDS, LEAD_IN_GAIN, assessmentClickSchedule, countInNumber, timelineMs, timelineOn } from './assessmentClock';
import {
  ASSESSMENT_BEAT_MS, ASSESSMENT_TIMELINE_MS, assessmentProtocol, assessmentTargetTime, assessmentTargetTimes, isObject,
  type AssessmentInputMode,
  type AssessmentStatus, type AssessmentTap, type RhythmAssessmentData,
} from './assessmentProtocol';
import { buildAssessmentRecord, type AssessmentRecord } from './assessmentRecord';
import { runnerMessages } from './runnerTexts';

export type RunnerPhase = 'ready' | 'countdown' | 'running';

export interface RunWrist {
  transport: Transport;
  deviceId: string;
  deviceName: string;
}

export interface AssessmentRun {
  context: AudioContext;
  start: number;
  wallStart: string;
  /** Frames, clicks, the stall watch and how far every tap has surely arrived. */
  loop: BeatLoop;
  finished: boolean;
  wrist: RunWrist | null;
  inputMode: AssessmentInputMode;
}

export interface RunnerOptions {
  participantId: string;
  soundMode: SoundMode | string;
  volume: number;
  inputMode: AssessmentInputMode;
  transport: Transport;
  initialAssessment?: Partial<RhythmAssessmentData> | null;
  onComplete: (record: AssessmentRecord) => void;
}

/** What the page shows of the runner. */
export interface RunnerView {
  phase: RunnerPhase;
  countIn: number;
  progress: number;
  message: string;
  preparing: boolean;
  bluetooth: BluetoothMotionStatus;
  usb: MotionDeviceStatus;
  /** The last failed attempt to connect the USB sensor, until one succeeds. */
  usbError: string;
  runWrist: RunWrist | null;
}

export interface AssessmentEnv extends BeatLoopEnv {
  createContext: () => AudioContext | null;
  /** Wall-clock ms, for the record's start time. */
  wallNow: () => number;
  setTimer: (done: () => void, ms: number) => unknown;
  clearTimer: (timer: unknown) => void;
  bluetoothStatus: () => Promise<unknown>;
  connectUsb: () => Promise<unknown>;
  listenBluetooth: (handler: (payload: unknown) => void) => Promise<() => void>;
  /** The options in their latest form. */
  options: () => RunnerOptions;
  publish: (patch: Partial<RunnerView>) => void;
}

/** Longest page-clock gap between frames that a running assessment tolerates. */
export const MAX_FRAME_GAP_MS = 1500;
/** A resume that never settles (no user gesture in some web views) counts as no sound. */
export const RESUME_TIMEOUT_MS = 4000;
const PROGRESS_STEPS = 2000;

const DISCONNECTED: BluetoothMotionStatus = { connected: false };
const USB_DISCONNECTED: MotionDeviceStatus = { connected: false, portName: null, deviceName: null };

/** Marks the run finished and silences it: frame, scheduled clicks and context. */
export function stopAssessmentAudio(run: AssessmentRun): void {
  run.finished = true;
  run.loop.dispose();
  try {
    void run.context.close().catch(() => undefined);
  } catch {
    // already closed
  }
}

function asBluetoothStatus(value: unknown): BluetoothMotionStatus {
  return isObject(value) ? (value as unknown as BluetoothMotionStatus) : DISCONNECTED;
}

function asUsbStatus(value: unknown): MotionDeviceStatus {
  return isObject(value) ? (value as unknown as MotionDeviceStatus) : USB_DISCONNECTED;
}

/** A failure the user should read as it is; host error texts are not among them. */
class StartFailure extends Error {}

export function isWristConnected(
  transport: Transport, bluetooth: BluetoothMotionStatus, usb: MotionDeviceStatus,
): boolean {
  return transport === 'bluetooth' ? bluetooth.connected === true && Boolean(bluetooth.deviceId) : usb.connected === true;
}

export function initialRunnerView(initialAssessment?: Partial<RhythmAssessmentData> | null): RunnerView {
  return {
    phase: 'ready',
    countIn: 3,
    progress: 0,
    message: '',
    preparing: false,
    bluetooth: {
      connected: false,
      deviceId: initialAssessment?.inputDeviceId ?? null,
      deviceName: initialAssessment?.inputDeviceName ?? null,
    },
    usb: USB_DISCONNECTED,
    usbError: '',
    runWrist: null,
  };
}

export class AssessmentRunner {
  readonly expectedAtMs = assessmentTargetTimes();
  private readonly view: RunnerView;
  private run: AssessmentRun | null = null;
  private taps: AssessmentTap[] = [];
  /** Taps that came before their target's click was heard, by their place in `taps` and their target (ms). */
  private readonly unheard = new UnheardTaps<{ index: number; targetMs: number }>();
  /** The wrist being readied before the run holds it. */
  private readying: RunWrist | null = null;
  private interrupted = false;
  private attached = true;

  constructor(private readonly env: AssessmentEnv, initial: RunnerView = initialRunnerView(env.options().initialAssessment)) {
    this.view = { ...initial };
  }

  get phase(): RunnerPhase {
    return this.view.phase;
  }

  /** The current run, while there is one. */
  get currentRun(): AssessmentRun | null {
    return this.run;
  }

  /** Publishes what changed; a frame that changes nothing makes the page draw nothing. */
  private set(patch: Partial<RunnerView>): void {
    const changed: Partial<RunnerView> = {};
    let any = false;
    for (const key of Object.keys(patch) as (keyof RunnerView)[]) {
      if (Object.is(this.view[key], patch[key])) continue;
      Object.assign(changed, { [key]: patch[key] });
      any = true;
    }
    if (!any) return;
    Object.assign(this.view, changed);
    this.env.publish(changed);
  }

  /** The page holds the runner again (a remount keeps the same runner). */
  attach(): void {
    this.attached = true;
  }

  /** The page let the runner go: its run stops silently and stores nothing. */
  detach(): void {
    this.attached = false;
    const run = this.run;
    this.run = null;
    if (run) stopAssessmentAudio(run);
  }

  finish(status: AssessmentStatus, reason?: string): void {
    const run = this.run;
    if (!run || run.finished) return;
    this.measureHeardTaps(run, this.env.now());
    const t = Math.min(ASSESSMENT_TIMELINE_MS, Math.max(0, timelineMs(run.context, run.start, this.env.now(), this.env.now())));
    const measured = this.view.phase === 'running' || t > 0;
    const data: RhythmAssessmentData = {
      ...assessmentProtocol,
      elapsedMs: status === 'completed' ? ASSESSMENT_TIMELINE_MS : t,
      status,
      inputMode: run.inputMode,
      taps: this.taps.map((tap) => ({ ...tap })),
      expectedAtMs: [...this.expectedAtMs],
    };
    if (run.wrist) {
      data.inputTransport = run.wrist.transport;
      data.inputDeviceId = run.wrist.deviceId;
      data.inputDeviceName = run.wrist.deviceName;
    }
    if (reason !== undefined) data.interruptionReason = reason;
    stopAssessmentAudio(run);
    this.run = null;
    if (!this.attached) return;
    this.set({ runWrist: null, phase: 'ready', message: reason ?? '' });
    if (!measured) return;
    const { participantId, onComplete } = this.env.options();
    onComplete(buildAssessmentRecord(participantId, data, run.wallStart));
  }

  interrupt(reason: string): void {
    this.finish('interrupted', reason);
  }

  /**
   * A frame that began at page time now, with the clock mapping read then: a
   * reading taken later in the frame (after its clicks were scheduled) would
   * pair a newer audio time with that page time, and move the clock for the taps.
   */
  private frame(now: number, judgedTo: number, clock: ClockMapping | null): void {
    const run = this.run;
    if (!run || run.finished) return;
    this.measureHeardTaps(run, now);
    const timeline = (pageMs: number) => (clock ? timelineOn(clock, run.start, pageMs) : timelineMs(run.context, run.start, pageMs, now));
    const t = timeline(now);
    // Ends once taps queued behind a slow frame have arrived and been recorded.
    if (timeline(judgedTo) >= ASSESSMENT_TIMELINE_MS) {
      this.finish('completed');
      return;
    }
    if (t < 0) {
      this.set({ countIn: countInNumber(t) });
    } else {
      const progress = Math.min(1, Math.floor((t / ASSESSMENT_TIMELINE_MS) * PROGRESS_STEPS) / PROGRESS_STEPS);
      this.set(this.view.phase !== 'running' ? { phase: 'running', progress } : { progress });
    }
  }

  private stall(kind: StallKind): void {
    if (kind === 'stopped') this.interrupt(runnerMessages.audioInterrupted);
    else if (kind === 'clock') this.interrupt(runnerMessages.clockStalled);
    // Frames may stand during the count-in; once the run measures, a long gap ends it.
    else if (this.view.phase === 'running') this.interrupt(runnerMessages.frameStalled);
  }

  private async resumeWithin(context: AudioContext, ms: number): Promise<void> {
    let timer: unknown;
    const timeout = new Promise<void>((done) => {
      timer = this.env.setTimer(done, ms);
    });
    try {
      await Promise.race([context.resume().catch(() => undefined), timeout]);
    } finally {
      this.env.clearTimer(timer);
    }
  }

  async start(): Promise<void> {
    if (this.run || this.view.preparing) return;
    const { inputMode, transport } = this.env.options();
    const wristMode = inputMode === 'wrist';
    if (wristMode && !isWristConnected(transport, this.view.bluetooth, this.view.usb)) {
      this.set({ message: runnerMessages.connectWristFirst });
      return;
    }
    this.set({ message: '', preparing: true });
    this.interrupted = false;
    if (wristMode) {
      const { bluetooth: bt, usb: u } = this.view;
      this.readying = transport === 'bluetooth'
        ? { transport, deviceId: bt.deviceId ?? '', deviceName: bt.deviceName ?? '' }
        : { transport, deviceId: u.portName ?? '', deviceName: u.deviceName ?? '' };
    }
    let context: AudioContext | null = null;
    try {
      let wrist: RunWrist | null = null;
      if (wristMode && transport === 'bluetooth') {
        const status = asBluetoothStatus(await this.env.bluetoothStatus());
        this.set({ bluetooth: status });
        if (!status.connected || !status.deviceId) throw new StartFailure(runnerMessages.bluetoothNotConnected);
        wrist = { transport, deviceId: status.deviceId, deviceName: status.deviceName ?? '' };
        this.readying = wrist;
      } else if (wristMode) {
        const status = asUsbStatus(await this.env.connectUsb());
        this.set({ usb: status });
        if (!status.connected) throw new StartFailure(runnerMessages.usbNotConnected);
        wrist = { transport, deviceId: status.portName ?? '', deviceName: status.deviceName ?? '' };
        this.readying = wrist;
      }
      context = this.env.createContext();
      if (!context) throw new StartFailure(runnerMessages.soundNotReady);
      await this.resumeWithin(context, RESUME_TIMEOUT_MS);
      if (this.interrupted) throw new StartFailure(runnerMessages.wristLostWhilePreparing);
      if (context.state !== 'running') throw new StartFailure(runnerMessages.soundNotReady);
      if (!this.attached) throw new StartFailure('');
      this.begin(context, wrist, inputMode);
    } catch (failure) {
      // The run exists when its frames would not start.
      const run = this.currentRun;
      if (run && run.context === context) {
        stopAssessmentAudio(run);
        this.run = null;
      } else {
        context?.close().catch(() => undefined);
      }
      if (this.attached) {
        const message = failure instanceof StartFailure && failure.message ? failure.message : runnerMessages.startFailed;
        this.set({ runWrist: null, phase: 'ready', message });
      }
    } finally {
      this.readying = null;
      if (this.attached) this.set({ preparing: false });
    }
  }

  /** Lays the clicks out on the resumed context and starts the frames. */
  private begin(context: AudioContext, wrist: RunWrist | null, inputMode: AssessmentInputMode): void {
    const start = context.currentTime + COUNT_IN_SECONDS;
    const schedule = assessmentClickSchedule(start);
    const clickTimes = [...schedule.leadIns, ...schedule.targets];
    const clicks = new SoundCursor((i) => clickTimes[i]);
    const { soundMode, volume } = this.env.options();
    const loop = new BeatLoop(this.env, {
      frame: ({ now, judgedTo, clock }) => this.frame(now, judgedTo, clock),
      sounds: (window) => clicks.take(window).map((i) => ({
        time: clickTimes[i],
        nodes: scheduleClick(context, soundMode, clickTimes[i], context.destination, i < schedule.leadIns.length ? volume * LEAD_IN_GAIN : volume),
      })),
      stall: (kind) => this.stall(kind),
    }, { clock: 'audio', maxFrameGapMs: MAX_FRAME_GAP_MS, wristLive: inputMode === 'wrist' });
    this.run = {
      context,
      start,
      wallStart: new Date(this.env.wallNow() + COUNT_IN_SECONDS * 1000).toISOString(),
      loop,
      finished: false,
      wrist,
      inputMode,
    };
    this.taps = [];
    this.unheard.clear();
    this.set({ runWrist: wrist, countIn: 3, progress: 0, phase: 'countdown' });
    loop.start(context);
  }

  recordTap(source: AssessmentInputMode, pageMs: number, meta?: TapMeta): void {
    const run = this.run;
    if (!run || run.finished || this.view.phase !== 'running') return;
    run.loop.noteTap(source, meta?.inputLatencyMs);
    const t = timelineMs(run.context, run.start, pageMs, this.env.now());
    if (!(t >= 0 && t < ASSESSMENT_TIMELINE_MS)) return;
    // Against its target's click where that was heard; else where the clock expects it, until it is.
    const targetMs = assessmentTargetTime(nearestTarget(t));
    const click = run.start + targetMs / 1000;
    const heard = heardBeatAt(run.context, click);
    const tap: AssessmentTap = { atMs: heard === null ? t : targetMs + pageMs - heard, source };
    if (heard === null) this.unheard.add({ index: this.taps.length, targetMs }, click, pageMs, pageMs - (t - targetMs));
    if (source === 'wrist' && meta) {
      if (meta.inputLatencyMs !== undefined) tap.latencyMs = meta.inputLatencyMs;
      if (meta.inputDeviceId) tap.deviceId = meta.inputDeviceId;
      if (meta.inputDeviceName) tap.deviceName = meta.inputDeviceName;
      if (meta.inputTransport) tap.transport = meta.inputTransport;
      if (meta.inputConnectionInterrupted !== undefined) tap.connectionInterrupted = meta.inputConnectionInterrupted;
    }
    this.taps.push(tap);
  }

  /** Taps measured again against their targets' clicks, heard since they came. */
  private measureHeardTaps(run: AssessmentRun, now: number): void {
    for (const { key, tapAt, heardAt } of this.unheard.settle((s) => heardBeatAt(run.context, s), now)) {
      const tap = this.taps[key.index];
      if (tap) tap.atMs = key.targetMs + tapAt - heardAt;
    }
  }

  /** The wrist being readied or used; only its statuses count meanwhile. */
  private activeWrist(): RunWrist | null {
    return this.run?.wrist ?? this.readying;
  }

  onBluetoothStatus(payload: unknown): void {
    const status = asBluetoothStatus(payload);
    const active = this.activeWrist();
    if (active?.transport === 'bluetooth') {
      if (!statusMatchesDevice(status, active.deviceId) || status.connected) return;
      this.set({ bluetooth: { ...status, connected: false, deviceId: active.deviceId, deviceName: active.deviceName } });
      this.interrupted = true;
      this.interrupt(runnerMessages.bluetoothLost);
      return;
    }
    this.set({ bluetooth: status });
  }

  onUsbStatus(payload: unknown): void {
    const status = asUsbStatus(payload);
    this.set(status.connected === true ? { usb: status, usbError: '' } : { usb: status });
    const active = this.activeWrist();
    if (active?.transport === 'usb' && (status.connected !== true || status.portName !== active.deviceId)) {
      this.interrupted = true;
      this.interrupt(runnerMessages.usbLost);
    }
  }

  onUsbConnectError(message: string): void {
    this.set({ usbError: message });
  }

  /** Follows the Bluetooth sensor's status: its events, and the host's answer until the first event. */
  watchBluetooth(): () => void {
    let released = false;
    let heard = false;
    let unlisten: (() => void) | null = null;
    this.env.listenBluetooth((payload) => {
      if (released) return;
      heard = true;
      this.onBluetoothStatus(payload);
    }).then((stop) => {
      if (released) stop();
      else unlisten = stop;
    }, () => undefined);
    this.env.bluetoothStatus().then(
      (answer) => {
        if (!released && !heard) this.onBluetoothStatus(answer);
      },
      () => {
        if (!released && !heard) this.set({ bluetooth: DISCONNECTED });
      },
    );
    return () => {
      released = true;
      unlisten?.();
    };
  }
}

/** The target whose beat slot holds timeline time t (ms). */
function nearestTarget(t: number): number {
  return Math.min(assessmentProtocol.targetCount - 1, Math.max(0, Math.floor(t / ASSESSMENT_BEAT_MS)));
}
