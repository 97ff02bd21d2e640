// The colour round's hook: one round runner for the life of the screen, its
// view in React state, the page's pause triggers and every tap input wired to it.
import { useEffect, useRef, useState } from 'react';
import { createAudioContext } from '../../engine/audioContexts';
import { pageFrames } from '../../engine/beatLoop';
import { loadWirelessButtonKey } from '../../engine/keyBindings';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import { useWristTapInput } from '../../engine/useWristTapInput';
import { isDesktopShell } from '../../host/bridge';
import { colorCueAt } from './colorScreen';
import type { ColorSettings } from './colorModel';
import { randomColorSeed } from './colorRandom';
import { ColorRound, initialColorView, type ColorRoundOptions, type ColorRoundView } from './colorRound';
import { useDualWristTaps } from './useDualWristTaps';

export interface ColorRoundProps extends ColorRoundOptions {
  config: ColorSettings;
  bpm: number;
  durationSeconds: number;
}

export function useColorRound(props: ColorRoundProps) {
  const latest = useRef(props);
  latest.current = props;
  const [view, setView] = useState<ColorRoundView>(initialColorView);
  const [round] = useState(() => {
    const seed = props.config.replaySeed ?? randomColorSeed();
    return new ColorRound({ settings: props.config, bpm: props.bpm, durationSeconds: props.durationSeconds, seed }, {
      ...pageFrames,
      createContext: createAudioContext,
      options: () => latest.current,
      publish: (patch) => setView((previous) => ({ ...previous, ...patch })),
      setTimer: (run, ms) => setTimeout(run, ms),
      clearTimer: (id) => clearTimeout(id),
      wristLive: isDesktopShell() && loadWirelessButtonKey() === null,
    });
  });

  // Pause on Escape, on losing focus and when the page is hidden.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && round.phase === 'running') {
        event.preventDefault();
        round.pause();
      }
    };
    const onBlur = () => round.pause();
    const onVisibility = () => {
      if (document.hidden) round.pause();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [round]);

  useEffect(() => () => round.teardown(), [round]);

  const running = view.phase === 'running';
  const { sideMode } = round;
  useKeyboardTapInput({
    enabled: running,
    mode: sideMode ? 'dual' : 'single',
    eventTiming: true,
    onTap: (hand, time) => round.tap(hand, time),
  });
  useWristTapInput({
    enabled: running && !sideMode,
    onTap: (time, meta) => round.tap('left', time, 'wrist', meta.inputLatencyMs),
  });
  useDualWristTaps({
    active: sideMode && round.wristLive,
    onTap: (hand, time, latencyMs) => round.tap(hand, time, 'wrist', latencyMs),
    onUnavailable: () => round.sensorUnavailable(),
  });

  const shown = colorCueAt(round.session, view.displayMs, view.phase !== 'ready');
  const { cue, onScreen } = shown;
  useEffect(() => {
    if (!(view.displayMs >= 0) || !cue || !onScreen) return;
    round.markPresented(cue.index);
  }, [view.displayMs, cue, onScreen, round]);

  return { round, view, ...shown };
}
