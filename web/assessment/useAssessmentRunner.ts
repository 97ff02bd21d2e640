// The assessment run's hook: one AssessmentRunner for the page's life, its
// view as state, the page's key, focus and visibility watch while a run is
// on, and the keyboard and wrist taps routed into it.
import { useEffect, useRef, useState } from 'react';
import { createAudioContext } from '../engine/audioContexts';
import { pageFrames } from '../engine/beatLoop';
import { BLUETOOTH_MOTION_STATUS_EVENT } from '../engine/motionTypes';
import { useKeyboardTapInput } from '../engine/useKeyboardTapInput';
import { useWristTapInput } from '../engine/useWristTapInput';
import { isDesktopShell } from '../host/bridge';
import { invoke } from '../host/invoke';
import { listen } from '../host/listen';
import {
  AssessmentRunner, initialRunnerView, isWristConnected, type AssessmentEnv, type RunnerOptions, type RunnerView,
} from './assessmentRunner';
import type { TapMeta } from '../engine/wristTap';
import type { AssessmentInputMode } from './assessmentProtocol';
import { runnerMessages } from './runnerTexts';

export {
  MAX_FRAME_GAP_MS, RESUME_TIMEOUT_MS, isWristConnected, stopAssessmentAudio,
  type AssessmentRun, type RunWrist, type RunnerOptions, type RunnerPhase,
} from './assessmentRunner';

export function useAssessmentRunner(options: RunnerOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [view, setView] = useState<RunnerView>(() => initialRunnerView(options.initialAssessment));
  const [runner] = useState(() => {
    const env: AssessmentEnv = {
      ...pageFrames,
      createContext: createAudioContext,
      wallNow: () => Date.now(),
      setTimer: (done, ms) => setTimeout(done, ms),
      clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout> | undefined),
      bluetoothStatus: () => invoke('bluetooth_motion_status'),
      connectUsb: () => invoke('connect_motion_device'),
      listenBluetooth: (handler) => listen(BLUETOOTH_MOTION_STATUS_EVENT, ({ payload }) => handler(payload)),
      options: () => latest.current,
      publish: (patch) => setView((prev) => ({ ...prev, ...patch })),
    };
    return new AssessmentRunner(env);
  });
  const { phase } = view;

  useEffect(() => (isDesktopShell() ? runner.watchBluetooth() : undefined), [runner]);

  useEffect(() => {
    runner.attach();
    return () => runner.detach();
  }, [runner]);

  useEffect(() => {
    if (phase === 'ready') return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      runner.interrupt(runnerMessages.userEnded);
    };
    const onVisibility = () => {
      if (document.hidden) runner.interrupt(runnerMessages.pageHidden);
    };
    const onBlur = () => runner.interrupt(runnerMessages.windowBlurred);
    window.addEventListener('keydown', onKey);
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('blur', onBlur);
    };
  }, [phase, runner]);

  const { inputMode, transport } = options;
  useKeyboardTapInput({
    enabled: phase === 'running' && inputMode === 'keyboard',
    mode: 'single',
    eventTiming: true,
    compensateAudio: false,
    onTap: (_hand, time) => runner.recordTap('keyboard', time ?? performance.now()),
  });
  const wrist = useWristTapInput({
    enabled: phase === 'running' && inputMode === 'wrist',
    // Outside wrist mode the hook must not keep connecting a USB sensor.
    transport: inputMode === 'wrist' ? transport : 'bluetooth',
    deviceId: view.runWrist?.deviceId ?? view.bluetooth.deviceId ?? undefined,
    allowWithWirelessButton: true,
    compensateAudio: false,
    onStatus: (status) => runner.onUsbStatus(status),
    onConnectError: (message) => runner.onUsbConnectError(message),
    onTap: (time, meta) => runner.recordTap('wrist', time, meta),
  });

  return {
    phase,
    countIn: view.countIn,
    progress: view.progress,
    message: view.message,
    preparing: view.preparing,
    bluetooth: view.bluetooth,
    usb: view.usb,
    usbError: view.usbError,
    connectUsb: wrist.connectNow,
    wristConnected: isWristConnected(transport, view.bluetooth, view.usb),
    startAssessment: () => runner.start(),
    recordAssessmentTap: (source: AssessmentInputMode, pageMs: number, meta?: TapMeta) => runner.recordTap(source, pageMs, meta),
    endAssessment: () => runner.interrupt(runnerMessages.userEnded),
  };
}
