// A test-only page for browser checks of the fruit and drum games: plays the
// game named by the query (?game=fruit|drum&bpm=&duration=&level=) and
// exposes what it finished with. The product bundle never imports it.
import { createRoot } from 'react-dom/client';
import '../../assets/styles/base.css';
import { saveMusicLayersEnabled } from '../../engine';
import type { RhythmTrial } from '../../records/trainingTypes';
import RhythmDrumGame from '../drum/RhythmDrumGame';
import RhythmFruitGame from '../fruit/RhythmFruitGame';

interface Harness {
  finished: { trials: RhythmTrial[]; startedAt: string } | null;
  cancelled: boolean;
}

const query = new URLSearchParams(window.location.search);
const harness: Harness = { finished: null, cancelled: false };
(window as unknown as { __harness: Harness }).__harness = harness;
saveMusicLayersEnabled(false);

const Game = query.get('game') === 'drum' ? RhythmDrumGame : RhythmFruitGame;
createRoot(document.getElementById('root') as HTMLElement).render(
  <Game
    startLevel={Number(query.get('level') ?? 2)}
    bpm={Number(query.get('bpm') ?? 90)}
    durationSeconds={Number(query.get('duration') ?? 6)}
    soundMode="classic"
    musicVolume={100}
    effectsVolume={100}
    cancel={() => {
      harness.cancelled = true;
    }}
    finish={(trials, startedAt) => {
      harness.finished = { trials, startedAt };
    }}
  />,
);
