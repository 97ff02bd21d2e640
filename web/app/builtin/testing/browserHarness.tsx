// A test-only page for browser checks and the frame benchmark: plays one
// built-in game chosen by the query (?game=rhythm|continue&bpm=&duration=&level=)
// and exposes the key stamps seen and what the game finished with. The
// product bundle never imports it.
import { createRoot } from 'react-dom/client';
import '../../../assets/styles/base.css';
import type { RhythmTrial } from '../../../records/trainingTypes';
import { BeatHitGame } from '../BeatHitGame';
import { ContinueGame } from '../ContinueGame';

interface Harness {
  keyStamps: number[];
  finished: { trials: RhythmTrial[]; startedAt: string } | null;
  cancelled: boolean;
}

const query = new URLSearchParams(window.location.search);
const bpm = Number(query.get('bpm') ?? 100);
const durationSeconds = Number(query.get('duration') ?? 6);
const startLevel = Number(query.get('level') ?? 2);

const harness: Harness = {
  keyStamps: [],
  finished: null,
  cancelled: false,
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
