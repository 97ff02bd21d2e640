// The drive game's hook: one run runner for the life of the screen, its view
// in React state, the page's pause triggers and every tap input wired to it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createAudioContext } from '../../engine/audioContexts';
import { pageFrames } from '../../engine/beatLoop';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import { useWristTapInput, wristTapsLive } from '../../engine/useWristTapInput';
import { isDesktopShell } from '../../host/bridge';
import { DriveRun, initialDriveView, type DriveRunOptions, type DriveRunView } from './driveRun';
import { normalizeDriveSettings, randomDriveSeed, type DriveSettings } from './driveSettings';
import { loadDriveSettings, saveDriveSettings } from './driveSettingsStorage';
import { useDrivePairTaps } from './useDrivePairTaps';

function initialSettings(initialConfig: object | undefined): DriveSettings {
  if (initialConfig) return normalizeDriveSettings(initialConfig);
  const stored = loadDriveSettings();
  return stored.route === 'random' ? { ...stored, seed: randomDriveSeed() } : stored;
}

export interface DriveRunProps extends DriveRunOptions {
  /** The settings of a record to replay, seed included. */
  initialConfig?: object;
}

export function useDriveRun(props: DriveRunProps) {
  const latest = useRef(props);
  latest.current = props;
  const [view, setView] = useState<DriveRunView>(() => initialDriveView(initialSettings(props.initialConfig)));
  const [run] = useState(() => new DriveRun(view.settings, {
    ...pageFrames,
    createContext: createAudioContext,
    options: () => latest.current,
    publish: (patch) => setView((previous) => ({ ...previous, ...patch })),
    saveSettings: saveDriveSettings,
    setTimer: (done, ms) => setTimeout(done, ms),
    clearTimer: (id) => clearTimeout(id),
    wristLive: (mode) => (mode === 'single' ? wristTapsLive() : (mode === 'hands' || mode === 'dual') && isDesktopShell()),
  }));

  // Escape, focus loss and a hidden page.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') run.escape();
    };
    const pauseRun = () => run.pauseRun();
    const onVisibility = () => {
      if (document.hidden) pauseRun();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', pauseRun);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', pauseRun);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [run]);

  useEffect(() => () => run.teardown(), [run]);

  const live = view.running && !view.paused && !view.dialogOpen && view.countdown === 0;
  const { mode } = view.settings;
  useKeyboardTapInput({
    enabled: live,
    mode: mode === 'single' ? 'single' : 'dual',
    eventTiming: true,
    compensateAudio: false,
    onTap: (hand, time) => run.tap(hand, undefined, time),
  });
  useWristTapInput({
    enabled: live && mode === 'single',
    compensateAudio: false,
    onTap: (time, meta) => run.tap('left', { latencyMs: meta.inputLatencyMs, deviceName: meta.inputDeviceName }, time),
  });
  useDrivePairTaps({
    active: live && (mode === 'hands' || mode === 'dual'),
    onTap: (hand, time, meta) => run.tap(hand, meta, time),
    onUnavailable: () => run.sensorUnavailable(),
  });

  const onCueShown = useCallback((id: string) => run.cueShown(id), [run]);
  const closeDialog = useCallback(() => run.closeDialog(), [run]);
  const chooseSettings = useCallback((settings: DriveSettings) => run.chooseSettings(settings), [run]);
  return { run, view, live, onCueShown, closeDialog, chooseSettings };
}
