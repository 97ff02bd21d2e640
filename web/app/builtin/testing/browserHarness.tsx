// A test-only page for browser checks and the frame benchmark: plays one
// built-in game chosen by the query (?game=rhythm|continue&bpm=&duration=&level=)
// and exposes the beat grid as scheduled on the audio clock, the key stamps
// seen and what the game finished with. The product bundle never imports it.
import { createRoot } from 'react-dom/client';
import '../../../assets/styles/base.css';
import { audioToPerfTime, saveMusicLayersEnabled } from '../../../engine';
import type { RhythmTrial } from '../../../frame/trainingTypes';
import { BeatHitGame } from '../BeatHitGame';
import { ContinueGame } from '../ContinueGame';

/** Every sound starts this long before its beat. */
const PRE_ROLL_SECONDS = 0.004;
const LEAD_IN_CLICKS = 3;

interface Harness {
  keyStamps: number[];
  finished: { trials: RhythmTrial[]; startedAt: string } | null;
  cancelled: boolean;
  /** Page time (ms) of beat k, once the lead-in is scheduled; null before. */
  beatAt: (k: number) => number | null;
  intervalMs: number;
}

const query = new URLSearchParams(window.location.search);
const bpm = Number(query.get('bpm') ?? 100);
const durationSeconds = Number(query.get('duration') ?? 6);
const startLevel = Number(query.get('level') ?? 2);

// one click sound per beat: the music layers would add sources of their own
saveMusicLayersEnabled(false);

const contexts: BaseAudioContext[] = [];
const starts = new Map<BaseAudioContext, number[]>();
const NativeContext = window.AudioContext;
window.AudioContext = class extends NativeContext {
  constructor(options?: AudioContextOptions) {
    super(options);
    contexts.push(this);
  }
};
const nativeStart = AudioScheduledSourceNode.prototype.start;
AudioScheduledSourceNode.prototype.start = function start(
  this: AudioScheduledSourceNode,
  ...args: Parameters<AudioScheduledSourceNode['start']>
) {
  const list = starts.get(this.context) ?? [];
  list.push(args[0] ?? 0);
  starts.set(this.context, list);
  return nativeStart.apply(this, args);
};

const harness: Harness = {
  keyStamps: [],
  finished: null,
  cancelled: false,
  intervalMs: 60000 / bpm,
  beatAt: (k) => {
    const context = contexts.find((c) => (starts.get(c)?.length ?? 0) > LEAD_IN_CLICKS);
    if (!context) return null;
    const first = Math.min(...(starts.get(context) ?? [])) + PRE_ROLL_SECONDS;
    const beatZero = first + (LEAD_IN_CLICKS * 60) / bpm;
    return audioToPerfTime(context as AudioContext, beatZero) + k * harness.intervalMs;
  },
};
(window as unknown as { __harness: Harness }).__harness = harness;

// registered before the game's own key listener, so it sees every key event first
window.addEventListener('keydown', (event) => harness.keyStamps.push(event.timeStamp), true);

const Game = query.get('game') === 'continue' ? ContinueGame : BeatHitGame;
createRoot(document.getElementById('root') as HTMLElement).render(
  <Game
    startLevel={startLevel}
    bpm={bpm}
    durationSeconds={durationSeconds}
    soundMode="classic"
    musicVolume={100}
    cancel={() => {
      harness.cancelled = true;
    }}
    finish={(trials, startedAt) => {
      harness.finished = { trials, startedAt };
    }}
  />,
);
