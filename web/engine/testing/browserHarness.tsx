// A test-only page for browser checks: runs one open-ended round with key
// input and exposes what the engine recorded. Built by the browser test
// itself; the product bundle never imports it.
import { useRef } from 'react';
import { createRoot } from 'react-dom/client';
import { audioToPerfTime, perfToAudioTime } from '../audioClock';
import type { EngineHit, RhythmEngineHandle } from '../engineTypes';
import { useKeyboardTapInput } from '../useKeyboardTapInput';
import { useRhythmEngine } from '../useRhythmEngine';

interface HarnessWindow {
  __harness?: {
    hits: EngineHit[];
    keyStamps: number[];
    keyTapTimes: number[];
    handle: () => RhythmEngineHandle;
    /** The engine's clock mapping as it stands now, on the round's context. */
    perfToAudio: (t: number) => number;
    audioToPerf: (s: number) => number;
  };
}

// The round's audio context is the first one the page creates; later ones
// (the combo chime) are left alone.
const contexts: AudioContext[] = [];
const NativeAudioContext = window.AudioContext;
window.AudioContext = class extends NativeAudioContext {
  constructor(options?: AudioContextOptions) {
    super(options);
    contexts.push(this);
  }
};

const hits: EngineHit[] = [];
const keyStamps: number[] = [];
const keyTapTimes: number[] = [];

// Registered before the engine's key listener, so it sees every key event first.
window.addEventListener('keydown', (event) => keyStamps.push(event.timeStamp), true);

function Harness() {
  const engine = useRhythmEngine({
    bpm: 120,
    durationSeconds: 0,
    startLevel: 2,
    soundMode: 'classic',
    musicVolume: 10,
    countdown: 0,
    finish: () => undefined,
    onHit: (hit) => hits.push(hit),
  });
  const latest = useRef(engine);
  latest.current = engine;
  useKeyboardTapInput({
    mode: 'single',
    eventTiming: true,
    onTap: (_hand, time) => {
      keyTapTimes.push(time as number);
      latest.current.tap(time);
    },
  });
  (window as HarnessWindow).__harness = {
    hits,
    keyStamps,
    keyTapTimes,
    handle: () => latest.current,
    perfToAudio: (t) => perfToAudioTime(contexts[0], t),
    audioToPerf: (s) => audioToPerfTime(contexts[0], s),
  };
  return <div id="position">{engine.position.toFixed(2)}</div>;
}

createRoot(document.getElementById('root') as HTMLElement).render(<Harness />);
