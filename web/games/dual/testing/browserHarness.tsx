// A test-only page for browser checks: one open-ended two-hand round whose
// finished trials are exposed to the test. Built by the browser test itself;
// the product bundle never imports it.
import { createRoot } from 'react-dom/client';
import type { RhythmTrial } from '../../../records/trainingTypes';
import { defaultDualConfig } from '../dualRhythmConfig';
import DualRhythmGame from '../DualRhythmGame';
import '../../../assets/styles/base.css';

interface HarnessWindow {
  __dual?: { trials: RhythmTrial[] | null; cancelled: boolean };
}

const state: NonNullable<HarnessWindow['__dual']> = { trials: null, cancelled: false };
(window as unknown as HarnessWindow).__dual = state;

createRoot(document.getElementById('root') as HTMLElement).render(
  <DualRhythmGame
    startLevel={1}
    bpm={90}
    durationSeconds={0}
    effectsVolume={100}
    config={{ ...defaultDualConfig, practiceMode: 'free', leftNote: 'quarter', rightNote: 'eighth' }}
    cancel={() => {
      state.cancelled = true;
    }}
    finish={(trials) => {
      state.trials = trials;
    }}
  />,
);
