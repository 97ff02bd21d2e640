import { driveSummary, type DriveTrialFields } from './driveSummary';

const coin = (ok: boolean): DriveTrialFields => ({ targetKind: 'coin', decisionCorrect: ok, correct: ok, car: 0 });
const barrier = (ok: boolean, extra: Partial<DriveTrialFields> = {}): DriveTrialFields => ({ targetKind: 'barrier', decisionCorrect: ok, laneCorrect: ok, collision: !ok, car: 1, ...extra });

describe('driveSummary', () => {
  it('gives zeros without trials', () => {
    expect(Object.values(driveSummary([])).every((v) => v === 0)).toBe(true);
  });

  it('counts coin streaks across barriers', () => {
    const s = driveSummary([coin(true), barrier(true), coin(true), coin(false), barrier(false), coin(true)]);
    expect(s).toMatchObject({ streak: 1, bestStreak: 2, coins: 3, coinTotal: 4, avoided: 1, collisions: 1, barrierTotal: 2, avoidRate: 50, decisionRate: 67, responseRate: 67, leftTotal: 4, leftRate: 75, rightTotal: 2, rightRate: 50 });
  });

  it('reads older trials without lane or collision flags from the decision', () => {
    const s = driveSummary([barrier(false, { laneCorrect: undefined, collision: undefined }), barrier(true, { laneCorrect: undefined, collision: undefined })]);
    expect(s).toMatchObject({ collisions: 1, avoided: 1 });
  });

  it.each([
    { times: [300, 200, 250], reactionMs: 250 },
    { times: [300, 200], reactionMs: 250 },
  ])('reaction median of $times is $reactionMs', ({ times, reactionMs }) => {
    expect(driveSummary(times.map((reactionTimeMs) => ({ reactionApplicable: true, correct: true, reactionTimeMs }))).reactionMs).toBe(reactionMs);
  });

  it('takes the timing median of answered timed trials', () => {
    const s = driveSummary([
      { timingApplicable: true, inputSource: 'screen', timingErrorMs: -40 },
      { timingApplicable: true, inputSource: 'wrist', timingErrorMs: 60 },
      { timingApplicable: true, inputSource: 'none', timingErrorMs: 999, responseKind: 'miss' },
      { responseKind: 'early' },
      { responseKind: 'premature', tapCount: 3 },
    ]);
    expect(s).toMatchObject({ timingCount: 2, timingMs: 50, omissions: 1, premature: 2, taps: 3 });
  });
});
