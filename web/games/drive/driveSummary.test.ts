import { defaultDriveSettings, drivePreset } from './driveSettings';
import { driveGoal, driveSummary, type DriveTrialFields } from './driveSummary';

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

describe('driveGoal', () => {
  const free2 = { ...defaultDriveSettings, difficulty: 2 };

  it('caps the coin goal at the coins a timed road offers', () => {
    expect(driveGoal(free2, [])).toEqual({ label: '收集 8 枚金币', current: 0, target: 8, reached: false });
    expect(driveGoal({ ...free2, durationSeconds: 0 }, []).target).toBe(10);
  });

  it('counts collected coins in free driving', () => {
    const trials = Array.from({ length: 8 }, () => coin(true));
    expect(driveGoal(free2, trials)).toMatchObject({ current: 8, reached: true });
  });

  it.each(['rhythm', 'reaction'] as const)('counts pairs passed together in the %s challenge', (task) => {
    const settings = drivePreset(3, { ...defaultDriveSettings, task });
    const pair = (at: number, a: boolean, b: boolean): DriveTrialFields[] => [
      { simultaneous: true, expectedAtMs: at, correct: a, car: 0 },
      { simultaneous: true, expectedAtMs: at, correct: b, car: 1 },
    ];
    const goal = driveGoal(settings, [...pair(1000, true, true), { correct: true, car: 0 }, ...pair(2000, true, false), ...pair(3000, true, true)]);
    expect(goal).toEqual({ label: '双车同时通过 5 组', current: 2, target: 5, reached: false });
  });

  it('counts the longest run of sound decisions over both cars otherwise', () => {
    const settings = { ...defaultDriveSettings, task: 'rhythm' as const, goalCount: 3 };
    const trials = [true, true, false, true, true, true].map((correct, i) => ({ correct, car: i % 2 }));
    expect(driveGoal(settings, trials)).toEqual({ label: '连续完成 3 次有效判断', current: 3, target: 3, reached: true });
  });
});
