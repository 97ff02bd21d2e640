import { assessmentTargetTimes } from './assessmentProtocol';
import { directionLabels, largestRemainderPercents, scoreAssessment } from './assessmentScoring';
import { assessmentData, tapsAt, tapsOnEveryTarget } from './testData';

const targets = assessmentTargetTimes();

describe('largestRemainderPercents', () => {
  it.each([
    [[1, 1, 1], 3, [34, 33, 33]],
    [[2, 1, 0], 3, [67, 33, 0]],
    [[2, 2, 0], 4, [50, 50, 0]],
    [[0, 0, 54], 54, [0, 0, 100]],
    [[1, 2, 4], 7, [14, 29, 57]],
    [[0, 0, 0], 0, [0, 0, 0]],
  ])('%j of %d gives %j', (counts, total, shares) => {
    expect(largestRemainderPercents(counts, total)).toEqual(shares);
  });
});

describe('scoreAssessment', () => {
  it('scores a tap exactly on every target as 54 exact hits', () => {
    const score = scoreAssessment(assessmentData({ taps: tapsOnEveryTarget() }));
    expect(score).toMatchObject({
      targetCount: 54, matchedCount: 54, hitCount: 54, missedCount: 0, extraCount: 0, exactCount: 54,
      hitRate: 100, earlyRate: 0, lateRate: 0, exactRate: 100, validTiming: true, completed: true,
      directionLabel: '跟鼓点同时拍的次数最多',
    });
    expect(score.trials).toHaveLength(54);
    expect(score.trials[0]).toEqual({
      id: 'assessment-beat-0', expectedAtMs: targets[0], tapAtMs: targets[0], timingErrorMs: 0, correct: true,
      reactionTimeMs: 0, answeredAt: '', inputSource: 'keyboard',
    });
  });

  it('counts a tap at 0 ms for target 0, early by 555.6 ms and not a hit', () => {
    const score = scoreAssessment(assessmentData({ taps: [{ atMs: 0, source: 'keyboard' }] }));
    expect(score.matchedCount).toBe(1);
    expect(score.hitCount).toBe(0);
    expect(score.trials[0].timingErrorMs).toBeCloseTo(-555.556, 3);
    expect(score.trials[0].correct).toBe(false);
    expect(score.earlyCount).toBe(1);
  });

  it('counts the nearer tap and, at equal distance, the earlier one; the other is an extra trial', () => {
    const score = scoreAssessment(assessmentData({ taps: tapsAt([[10, 20], [10, -20]]) }));
    const ofTarget = score.trials.filter((t) => t.expectedAtMs === targets[10]);
    expect(ofTarget.map((t) => [t.id, Math.round(t.timingErrorMs), t.extraTap ?? false, t.correct])).toEqual([
      ['assessment-beat-10', -20, false, true],
      ['assessment-extra-10-0', 20, true, false],
    ]);
    expect(score).toMatchObject({ matchedCount: 1, extraCount: 1, earlyCount: 1, lateCount: 0 });
  });

  it('puts an extra tap that came before the counted one ahead of it', () => {
    const score = scoreAssessment(assessmentData({ taps: tapsAt([[3, 5], [3, -300]]) }));
    const ofTarget = score.trials.filter((t) => t.expectedAtMs === targets[3]);
    expect(ofTarget.map((t) => t.id)).toEqual(['assessment-extra-3-0', 'assessment-beat-3']);
  });

  it('keeps the tolerance at the window edge and on zero', () => {
    const score = scoreAssessment(assessmentData({ taps: tapsAt([[1, 100], [2, -100.001], [3, 1e-8]]) }));
    const byTarget = (k: number) => score.trials.find((t) => t.expectedAtMs === targets[k])!;
    expect(byTarget(1).correct).toBe(true);
    expect(byTarget(2).correct).toBe(false);
    expect(byTarget(3).timingErrorMs).toBe(0);
    expect(score.exactCount).toBe(1);
  });

  it('scores only whole passed slots of a run interrupted at 5,000 ms', () => {
    const taps = [...tapsAt([[0, 0], [3, 10]]), { atMs: 4444.5, source: 'keyboard' as const }];
    const score = scoreAssessment(assessmentData({ status: 'interrupted', elapsedMs: 5000, taps }));
    expect(score).toMatchObject({
      targetCount: 4, matchedCount: 2, missedCount: 2, extraCount: 0, completed: false,
      hitRate: null, earlyRate: null, lateRate: null, exactRate: null, directionLabel: '本次评估没做完',
    });
    expect(score.trials).toHaveLength(4);
  });

  it('gives counts but no rates when one wrist tap reports 250 ms of latency', () => {
    const taps = tapsOnEveryTarget().map((tap, k) => (k === 9 ? { ...tap, source: 'wrist' as const, latencyMs: 250 } : tap));
    const score = scoreAssessment(assessmentData({ inputMode: 'wrist', taps }));
    expect(score).toMatchObject({
      validTiming: false, completed: true, matchedCount: 54, hitCount: 54,
      hitRate: null, earlyRate: null, directionLabel: '设备记录的拍击时间需要检查',
    });
    expect(score.trials[9].inputLatencyMs).toBe(250);
  });

  it('scores a completed run without taps as all missed', () => {
    const score = scoreAssessment(assessmentData());
    expect(score).toMatchObject({
      matchedCount: 0, missedCount: 54, hitRate: 0, earlyRate: null, lateRate: null, exactRate: null,
      directionLabel: '没记录到可计入的拍击',
    });
    expect(score.trials.every((t) => t.inputSource === 'none' && t.tapAtMs === t.expectedAtMs)).toBe(true);
  });

  it('scores 53 due targets when a completed status comes with 59,999 ms', () => {
    const score = scoreAssessment(assessmentData({ elapsedMs: 59999, taps: tapsOnEveryTarget() }));
    expect(score.completed).toBe(false);
    expect(score.targetCount).toBe(53);
    expect(score.trials).toHaveLength(53);
  });

  it.each([
    ['two early and two late', [[4, -30], [5, -30], [6, 30], [7, 30]], directionLabels.even, [50, 50, 0]],
    ['more early', [[4, -30], [5, -30], [6, 30]], directionLabels.moreEarly, [67, 33, 0]],
    ['more late', [[4, -30], [5, 30], [6, 30]], directionLabels.moreLate, [33, 67, 0]],
    ['one of each', [[4, -30], [5, 0], [6, 30]], directionLabels.even, [34, 33, 33]],
  ] as Array<[string, Array<[number, number]>, string, number[]]>)('labels %s', (_name, entries, label, rates) => {
    const score = scoreAssessment(assessmentData({ taps: tapsAt(entries) }));
    expect(score.directionLabel).toBe(label);
    expect([score.earlyRate, score.lateRate, score.exactRate]).toEqual(rates);
  });

  it('rounds the hit rate with halves up', () => {
    // 27 of 54 hits is exactly 50 %; 1 of 54 is 1.85 %.
    const half = scoreAssessment(assessmentData({ taps: tapsOnEveryTarget((k) => (k % 2 === 0 ? 0 : 300)) }));
    expect(half.hitRate).toBe(50);
    const one = scoreAssessment(assessmentData({ taps: tapsAt([[0, 0]]) }));
    expect(one.hitRate).toBe(2);
  });

  it('skips malformed data and taps without failing', () => {
    expect(scoreAssessment(null)).toMatchObject({ targetCount: 0, validTiming: false, completed: false, trials: [] });
    const score = scoreAssessment({
      ...assessmentData(),
      taps: [null, { atMs: 'x', source: 'keyboard' }, { atMs: 100, source: 'pen' }, { atMs: 100, source: 'screen' }],
    });
    expect(score.matchedCount).toBe(1);
    expect(score.validTiming).toBe(true);
    expect(scoreAssessment({ ...assessmentData(), taps: 'none' }).matchedCount).toBe(0);
    expect(scoreAssessment({ ...assessmentData(), elapsedMs: -5 })).toMatchObject({ targetCount: 0, validTiming: false });
  });

  it('drops taps in the slot in progress at an interruption', () => {
    const score = scoreAssessment(assessmentData({ status: 'interrupted', elapsedMs: 3000, taps: tapsAt([[2, -100]]) }));
    expect(score.targetCount).toBe(2);
    expect(score.matchedCount + score.extraCount).toBe(0);
  });
});
