// The assessment run: readying the input and sound, the count-in, 60 s of
// scheduled clicks on the run's own audio clock, taps stamped on that
// timeline, and the end of the run as completed or interrupted.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createAudioContext } from '../engine/audioContexts';
import type { SoundMode } from '../engine/audioVolumes';
import { BeatLoop, SoundCursor, pageFrames, type StallKind } from '../engine/beatLoop';
import { BLUETOOTH_MOTION_STATUS_EVENT, type BluetoothMotionStatus, type MotionDeviceStatus } from '../engine/motionTypes';
import { scheduleClick } from '../engine/rhythmAudio';
import { useKeyboardTapInput } from '../engine/useKeyboardTapInput';
import { useWristTapInput } from '../engine/useWristTapInput';
import { statusMatchesDevice, type TapMeta, type Transport } from '../engine/wristTap';
import { isDesktopShell } from '../host/bridge';
import { invoke } from '../host/invoke';
import { listen } from '../host/listen';
import { COUNT_IN_SECONDS, LEAD_IN_GAIN, assessmentClickSchedule, countInNumber, timelineMs } from './assessmentClock';
import {
  ASSESSMENT_TIMELINE_MS, assessmentProtocol, assessmentTargetTimes, isObject, type AssessmentInputMode,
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

async function resumeWithin(context: AudioContext, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((done) => {
    timer = setTimeout(done, ms);
  });
  try {
    await Promise.race([context.resume().catch(() => undefined), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

/** A failure the user should read as it is; host error texts are not among them. */
class StartFailure extends Error {}

export function isWristConnected(
  transport: Transport, bluetooth: BluetoothMotionStatus, usb: MotionDeviceStatus,
): boolean {
  return transport === 'bluetooth' ? bluetooth.connected === true && Boolean(bluetooth.deviceId) : usb.connected === true;
}

export function useAssessmentRunner(options: RunnerOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [phase, setPhaseState] = useState<RunnerPhase>('ready');
  const phaseRef = useRef<RunnerPhase>('ready');
  const [countIn, setCountIn] = useState(3);
  const [progress, setProgress] = useState(0);
  const [message, setMessage] = useState('');
  const [preparing, setPreparingState] = useState(false);
  const preparingRef = useRef(false);
  const [bluetooth, setBluetooth] = useState<BluetoothMotionStatus>(() => ({
    connected: false,
    deviceId: options.initialAssessment?.inputDeviceId ?? null,
    deviceName: options.initialAssessment?.inputDeviceName ?? null,
  }));
  const [usb, setUsb] = useState<MotionDeviceStatus>(USB_DISCONNECTED);
  /** The last failed attempt to connect the USB sensor, until one succeeds. */
  const [usbError, setUsbError] = useState('');
  const usbRef = useRef(usb);
  const bluetoothRef = useRef(bluetooth);
  const [runWrist, setRunWrist] = useState<RunWrist | null>(null);
  const runRef = useRef<AssessmentRun | null>(null);
  const tapsRef = useRef<AssessmentTap[]>([]);
  const [expectedAtMs] = useState(assessmentTargetTimes);
  const readyingRef = useRef<RunWrist | null>(null);
  const interruptedRef = useRef(false);
  const mountedRef = useRef(true);

  const setPhase = useCallback((next: RunnerPhase) => {
    phaseRef.current = next;
    setPhaseState(next);
  }, []);
  const setPreparing = useCallback((value: boolean) => {
    preparingRef.current = value;
    setPreparingState(value);
  }, []);
  const updateBluetooth = useCallback((status: BluetoothMotionStatus) => {
    bluetoothRef.current = status;
    setBluetooth(status);
  }, []);
  const updateUsb = useCallback((status: MotionDeviceStatus) => {
    usbRef.current = status;
    setUsb(status);
  }, []);

  const finishAssessment = useCallback((status: AssessmentStatus, reason?: string) => {
    const run = runRef.current;
    if (!run || run.finished) return;
    const t = Math.min(ASSESSMENT_TIMELINE_MS, Math.max(0, timelineMs(run.context, run.start, performance.now())));
    const measured = phaseRef.current === 'running' || t > 0;
    const data: RhythmAssessmentData = {
      ...assessmentProtocol,
      elapsedMs: status === 'completed' ? ASSESSMENT_TIMELINE_MS : t,
      status,
      inputMode: run.inputMode,
      taps: tapsRef.current.map((tap) => ({ ...tap })),
      expectedAtMs: [...expectedAtMs],
    };
    if (run.wrist) {
      data.inputTransport = run.wrist.transport;
      data.inputDeviceId = run.wrist.deviceId;
      data.inputDeviceName = run.wrist.deviceName;
    }
    if (reason !== undefined) data.interruptionReason = reason;
    stopAssessmentAudio(run);
    runRef.current = null;
    if (!mountedRef.current) return;
    setRunWrist(null);
    setPhase('ready');
    setMessage(reason ?? '');
    if (!measured) return;
    latest.current.onComplete(buildAssessmentRecord(latest.current.participantId, data, run.wallStart));
  }, [expectedAtMs, setPhase]);

  const interrupt = useCallback((reason: string) => finishAssessment('interrupted', reason), [finishAssessment]);

  const frame = useCallback((now: number, judgedTo: number) => {
    const run = runRef.current;
    if (!run || run.finished) return;
    const t = timelineMs(run.context, run.start, now, now);
    // Ends once taps queued behind a slow frame have arrived and been recorded.
    if (timelineMs(run.context, run.start, judgedTo, now) >= ASSESSMENT_TIMELINE_MS) {
      finishAssessment('completed');
      return;
    }
    if (t < 0) {
      setCountIn(countInNumber(t));
    } else {
      if (phaseRef.current !== 'running') setPhase('running');
      setProgress(Math.min(1, Math.floor((t / ASSESSMENT_TIMELINE_MS) * PROGRESS_STEPS) / PROGRESS_STEPS));
    }
  }, [finishAssessment, setPhase]);

  const stall = useCallback((kind: StallKind) => {
    if (kind === 'stopped') interrupt(runnerMessages.audioInterrupted);
    else if (kind === 'clock') interrupt(runnerMessages.clockStalled);
    // Frames may stand during the count-in; once the run measures, a long gap ends it.
    else if (phaseRef.current === 'running') interrupt(runnerMessages.frameStalled);
  }, [interrupt]);

  const startAssessment = useCallback(async () => {
    if (runRef.current || preparingRef.current) return;
    const { inputMode, transport } = latest.current;
    const wristMode = inputMode === 'wrist';
    if (wristMode && !isWristConnected(transport, bluetoothRef.current, usbRef.current)) {
      setMessage(runnerMessages.connectWristFirst);
      return;
    }
    setMessage('');
    setPreparing(true);
    interruptedRef.current = false;
    if (wristMode) {
      const bt = bluetoothRef.current;
      const u = usbRef.current;
      readyingRef.current = transport === 'bluetooth'
        ? { transport, deviceId: bt.deviceId ?? '', deviceName: bt.deviceName ?? '' }
        : { transport, deviceId: u.portName ?? '', deviceName: u.deviceName ?? '' };
    }
    let context: AudioContext | null = null;
    try {
      let wrist: RunWrist | null = null;
      if (wristMode && transport === 'bluetooth') {
        const status = asBluetoothStatus(await invoke('bluetooth_motion_status'));
        updateBluetooth(status);
        if (!status.connected || !status.deviceId) throw new StartFailure(runnerMessages.bluetoothNotConnected);
        wrist = { transport, deviceId: status.deviceId, deviceName: status.deviceName ?? '' };
        readyingRef.current = wrist;
      } else if (wristMode) {
        const status = asUsbStatus(await invoke('connect_motion_device'));
        updateUsb(status);
        if (!status.connected) throw new StartFailure(runnerMessages.usbNotConnected);
        wrist = { transport, deviceId: status.portName ?? '', deviceName: status.deviceName ?? '' };
        readyingRef.current = wrist;
      }
      context = createAudioContext();
      if (!context) throw new StartFailure(runnerMessages.soundNotReady);
      await resumeWithin(context, RESUME_TIMEOUT_MS);
      if (interruptedRef.current) throw new StartFailure(runnerMessages.wristLostWhilePreparing);
      if (context.state !== 'running') throw new StartFailure(runnerMessages.soundNotReady);
      if (!mountedRef.current) throw new StartFailure('');

      const start = context.currentTime + COUNT_IN_SECONDS;
      const schedule = assessmentClickSchedule(start);
      const clickTimes = [...schedule.leadIns, ...schedule.targets];
      const clicks = new SoundCursor((i) => clickTimes[i]);
      const { soundMode, volume } = latest.current;
      const audio = context;
      const loop = new BeatLoop(pageFrames, {
        frame: ({ now, judgedTo }) => frame(now, judgedTo),
        sounds: (window) => clicks.take(window).map((i) => ({
          time: clickTimes[i],
          nodes: scheduleClick(audio, soundMode, clickTimes[i], audio.destination, i < schedule.leadIns.length ? volume * LEAD_IN_GAIN : volume),
        })),
        stall,
      }, { clock: 'audio', maxFrameGapMs: MAX_FRAME_GAP_MS, wristLive: wristMode });
      const run: AssessmentRun = {
        context,
        start,
        wallStart: new Date(Date.now() + COUNT_IN_SECONDS * 1000).toISOString(),
        loop,
        finished: false,
        wrist,
        inputMode,
      };
      runRef.current = run;
      tapsRef.current = [];
      setRunWrist(wrist);
      setCountIn(3);
      setProgress(0);
      setPhase('countdown');
      loop.start(context);
    } catch (failure) {
      const run = runRef.current;
      if (run && run.context === context) {
        stopAssessmentAudio(run);
        runRef.current = null;
      } else {
        context?.close().catch(() => undefined);
      }
      if (mountedRef.current) {
        setRunWrist(null);
        setPhase('ready');
        setMessage(failure instanceof StartFailure && failure.message ? failure.message : runnerMessages.startFailed);
      }
    } finally {
      readyingRef.current = null;
      if (mountedRef.current) setPreparing(false);
    }
  }, [frame, stall, setPhase, setPreparing, updateBluetooth, updateUsb]);

  const recordAssessmentTap = useCallback((source: AssessmentInputMode, pageMs: number, meta?: TapMeta) => {
    const run = runRef.current;
    if (!run || run.finished || phaseRef.current !== 'running') return;
    run.loop.noteTap(source, meta?.inputLatencyMs);
    const t = timelineMs(run.context, run.start, pageMs);
    if (!(t >= 0 && t < ASSESSMENT_TIMELINE_MS)) return;
    const tap: AssessmentTap = { atMs: t, source };
    if (source === 'wrist' && meta) {
      if (meta.inputLatencyMs !== undefined) tap.latencyMs = meta.inputLatencyMs;
      if (meta.inputDeviceId) tap.deviceId = meta.inputDeviceId;
      if (meta.inputDeviceName) tap.deviceName = meta.inputDeviceName;
      if (meta.inputTransport) tap.transport = meta.inputTransport;
      if (meta.inputConnectionInterrupted !== undefined) tap.connectionInterrupted = meta.inputConnectionInterrupted;
    }
    tapsRef.current.push(tap);
  }, []);

  // The wrist being readied or used; only its statuses count meanwhile.
  const activeWrist = useCallback(() => runRef.current?.wrist ?? readyingRef.current, []);

  const onBluetoothStatus = useCallback((payload: unknown) => {
    const status = asBluetoothStatus(payload);
    const active = activeWrist();
    if (active?.transport === 'bluetooth') {
      if (!statusMatchesDevice(status, active.deviceId) || status.connected) return;
      updateBluetooth({ ...status, connected: false, deviceId: active.deviceId, deviceName: active.deviceName });
      interruptedRef.current = true;
      interrupt(runnerMessages.bluetoothLost);
      return;
    }
    updateBluetooth(status);
  }, [activeWrist, interrupt, updateBluetooth]);

  const onUsbStatus = useCallback((payload: unknown) => {
    const status = asUsbStatus(payload);
    updateUsb(status);
    if (status.connected === true) setUsbError('');
    const active = activeWrist();
    if (active?.transport === 'usb' && (status.connected !== true || status.portName !== active.deviceId)) {
      interruptedRef.current = true;
      interrupt(runnerMessages.usbLost);
    }
  }, [activeWrist, interrupt, updateUsb]);

  const onBluetoothRef = useRef(onBluetoothStatus);
  onBluetoothRef.current = onBluetoothStatus;

  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    let released = false;
    let heard = false;
    let unlisten: (() => void) | null = null;
    listen(BLUETOOTH_MOTION_STATUS_EVENT, ({ payload }) => {
      if (released) return;
      heard = true;
      onBluetoothRef.current(payload);
    }).then((stop) => {
      if (released) stop();
      else unlisten = stop;
    }, () => undefined);
    invoke('bluetooth_motion_status').then(
      (answer) => {
        if (!released && !heard) onBluetoothRef.current(answer);
      },
      () => {
        if (!released && !heard) updateBluetooth(DISCONNECTED);
      },
    );
    return () => {
      released = true;
      unlisten?.();
    };
  }, [updateBluetooth]);

  useEffect(() => {
    mountedRef.current = true;
    return () => {
      mountedRef.current = false;
      const run = runRef.current;
      runRef.current = null;
      if (run) stopAssessmentAudio(run);
    };
  }, []);

  useEffect(() => {
    if (phase === 'ready') return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      interrupt(runnerMessages.userEnded);
    };
    const onVisibility = () => {
      if (document.hidden) interrupt(runnerMessages.pageHidden);
    };
    const onBlur = () => interrupt(runnerMessages.windowBlurred);
    window.addEventListener('keydown', onKey);
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('blur', onBlur);
    };
  }, [phase, interrupt]);

  const { inputMode, transport } = options;
  useKeyboardTapInput({
    enabled: phase === 'running' && inputMode === 'keyboard',
    mode: 'single',
    eventTiming: true,
    compensateAudio: false,
    onTap: (_hand, time) => recordAssessmentTap('keyboard', time ?? performance.now()),
  });
  const wrist = useWristTapInput({
    enabled: phase === 'running' && inputMode === 'wrist',
    // Outside wrist mode the hook must not keep connecting a USB sensor.
    transport: inputMode === 'wrist' ? transport : 'bluetooth',
    deviceId: runWrist?.deviceId ?? bluetooth.deviceId ?? undefined,
    allowWithWirelessButton: true,
    compensateAudio: false,
    onStatus: onUsbStatus,
    onConnectError: setUsbError,
    onTap: (time, meta) => recordAssessmentTap('wrist', time, meta),
  });

  return {
    phase,
    countIn,
    progress,
    message,
    preparing,
    bluetooth,
    usb,
    usbError,
    connectUsb: wrist.connectNow,
    wristConnected: isWristConnected(transport, bluetooth, usb),
    startAssessment,
    recordAssessmentTap,
    endAssessment: () => interrupt(runnerMessages.userEnded),
  };
}
