// The rhythm engine hook: one beat round on its own audio clock, re-rendering
// the game on every animation frame while the round runs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { createAudioContext } from './audioContexts';
import { pageFrames } from './beatLoop';
import type { RhythmEngineHandle, RhythmEngineOptions } from './engineTypes';
import {
  AUTO_PAUSE_REASON, DEFAULT_PAUSE_REASON, RhythmSession, initialPublished, type PublishedState, type SessionEnv,
} from './rhythmSession';
import { resetPausedTotal } from './pausedTotal';
import { totalBeatsFor } from './rhythmRound';
import { perfectWindowMs } from './rhythmTiming';
import type { TapMeta } from './wristTap';
import { useWristTapInput, wristTapsLive } from './useWristTapInput';

export { pausedTotalMs } from './pausedTotal';

export function useRhythmEngine(options: RhythmEngineOptions): RhythmEngineHandle {
  const latest = useRef(options);
  latest.current = options;
  const { bpm, durationSeconds, soundMode, musicVolume, countdown } = options;
  const running = countdown === 0;
  const [published, setPublished] = useState<PublishedState>(() => initialPublished(durationSeconds));
  const sessionRef = useRef<RhythmSession | null>(null);
  const preparedRef = useRef<AudioContext | null>(null);
  const [mountedAt] = useState(() => new Date().toISOString());
  /** Pause carried over to a round that starts while the engine is paused. */
  const pendingPause = useRef<{ since: number; reason: string } | null>(null);

  useEffect(() => {
    resetPausedTotal();
    return () => {
      preparedRef.current?.close().catch(() => undefined);
      preparedRef.current = null;
    };
  }, []);

  useEffect(() => {
    if (!running) {
      preparedRef.current ??= createAudioContext();
      return undefined;
    }
    const env: SessionEnv = {
      ...pageFrames,
      createContext: createAudioContext,
      options: () => latest.current,
      publish: (patch) => {
        if (sessionRef.current === session) setPublished((prev) => ({ ...prev, ...patch }));
      },
      wristLive: wristTapsLive(),
    };
    const carried = pendingPause.current;
    const session = new RhythmSession({ bpm, durationSeconds, soundMode, musicVolume }, env, mountedAt, carried ?? undefined);
    sessionRef.current = session;
    pendingPause.current = null;
    setPublished(initialPublished(durationSeconds, carried !== null, carried?.reason ?? ''));
    const prepared = preparedRef.current;
    preparedRef.current = null;
    void session.start(prepared);
    return () => {
      pendingPause.current = session.paused && !session.startFailed
        ? { since: session.pauseSince, reason: DEFAULT_PAUSE_REASON }
        : null;
      session.teardown();
      if (sessionRef.current === session) sessionRef.current = null;
      setPublished(initialPublished(durationSeconds));
    };
  }, [running, bpm, durationSeconds, soundMode, musicVolume, mountedAt]);

  const pause = useCallback((reason?: string) => {
    const session = sessionRef.current;
    if (session) {
      session.pause(reason ?? DEFAULT_PAUSE_REASON);
    } else if (!pendingPause.current) {
      // paused before the round exists: the round starts paused
      pendingPause.current = { since: performance.now(), reason: reason ?? DEFAULT_PAUSE_REASON };
      setPublished((prev) => ({ ...prev, paused: true, pauseReason: reason ?? DEFAULT_PAUSE_REASON }));
    }
  }, []);

  const resume = useCallback(async () => {
    const session = sessionRef.current;
    if (session) {
      await session.resume();
    } else if (pendingPause.current) {
      pendingPause.current = null;
      setPublished((prev) => ({ ...prev, paused: false, pauseReason: '' }));
    }
  }, []);

  const tap = useCallback((time?: unknown, meta?: TapMeta) => sessionRef.current?.tap(time, meta) ?? null, []);
  const finishNow = useCallback(() => sessionRef.current?.finishNow(), []);

  useEffect(() => {
    const autoPause = () => {
      if (latest.current.autoPause && latest.current.countdown === 0) pause(AUTO_PAUSE_REASON);
    };
    const onVisibility = () => {
      if (document.hidden) autoPause();
    };
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('blur', autoPause);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('blur', autoPause);
    };
  }, [pause]);

  useWristTapInput({ enabled: running && !published.paused, onTap: (time, meta) => tap(time, meta) });

  const unlimited = !(durationSeconds > 0);
  return {
    ...published,
    pause,
    resume,
    tap,
    finishNow,
    totalBeats: unlimited ? Infinity : totalBeatsFor(durationSeconds, bpm),
    intervalMs: 60000 / bpm,
    perfectWindow: perfectWindowMs(options.startLevel),
    unlimited,
  };
}
