// A stand-in engine game: shows what it was given and finishes on a click.
import type { EngineGameProps } from '../../gameKit/gameProps';

export const fakeTrial = {
  id: 'trial-1',
  expectedAtMs: 1000,
  tapAtMs: 1012,
  timingErrorMs: 12,
  correct: true,
  reactionTimeMs: 12,
  answeredAt: '2026-03-05T08:00:01.000Z',
  inputSource: 'keyboard',
};

export default function FakeBeatGame({ startLevel, bpm, durationSeconds, cancel, finish }: EngineGameProps) {
  const startedAt = new Date(Date.now() - 30_000).toISOString();
  return (
    <div>
      <p>
        game level {startLevel} at {bpm} BPM for {durationSeconds} s
      </p>
      <button type="button" onClick={() => finish([fakeTrial], startedAt)}>
        finish round
      </button>
      <button
        type="button"
        onClick={() => {
          finish([fakeTrial], startedAt);
          finish([{ ...fakeTrial, id: 'trial-2' }], startedAt);
        }}
      >
        finish twice
      </button>
      <button type="button" onClick={() => finish([], startedAt)}>
        finish without a beat
      </button>
      <button type="button" onClick={cancel}>
        leave round
      </button>
    </div>
  );
}
