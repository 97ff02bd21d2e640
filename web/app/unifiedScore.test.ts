import { computeUnifiedScore, unifiedScoreForRecord, unifiedScoreForSession, axisWeights } from './unifiedScore';
import { record, trial } from '../records/testing/testRecords';

const metrics = (accuracy: number, timingSdMs?: number) => ({ completed: 10, correct: 10, accuracy, medianReactionTime: 0, timingSdMs });

describe('unifiedScoreForSession', () => {
  it.each([
    { accuracy: 100, sd: 30, total: 100, grade: 'S', stability: 100 },
    { accuracy: 85, sd: 55, total: 87.5, grade: 'A', stability: 90 },
    { accuracy: 85, sd: 49, total: 89.5, grade: 'A', stability: 94 },
    { accuracy: 70, sd: 250, total: 45, grade: 'D', stability: 20 },
    { accuracy: 90, sd: 40, total: 95, grade: 'S', stability: 100 },
    { accuracy: 20, sd: 160, total: 20, grade: 'D', stability: 20 },
    { accuracy: 40, sd: 100, total: 50, grade: 'C', stability: 60 },
    { accuracy: 130, sd: 70, total: 90, grade: 'S', stability: 80 },
  ])('accuracy $accuracy, spread $sd → $total ($grade)', ({ accuracy, sd, total, grade, stability }) => {
    const score = unifiedScoreForSession('rhythm', 'rhythm', metrics(accuracy, sd), 10);
    expect(score).toMatchObject({ total, grade, axes: { precision: Math.min(accuracy, 100), speed: null, stability } });
  });

  it('scores a drive by its decision rate alone', () => {
    const score = unifiedScoreForSession('rhythm', 'rhythmDrive', metrics(92));
    expect(score).toMatchObject({ total: 92, grade: 'S', gradeLabel: '卓越', gradeToken: '--cv-grade-s', axes: { stability: null, speed: null } });
  });

  it('gives no total without usable values', () => {
    expect(unifiedScoreForSession('rhythm', 'x', { ...metrics(NaN) })).toEqual({
      total: null, grade: 'D', gradeLabel: '数据不足', gradeToken: '--cv-grade-d', axes: { precision: null, speed: null, stability: null },
    });
  });

  it.each([
    { beats: 0, stability: null },
    { beats: 1, stability: null },
    { beats: 2, stability: 100 },
  ])('treats a spread of 0 over $beats answered beats as stability $stability', ({ beats, stability }) => {
    expect(unifiedScoreForSession('rhythm', 'rhythm', metrics(80, 0), beats).axes.stability).toBe(stability);
  });

  it('scores a perfectly steady round above a slightly unsteady one', () => {
    const steady = unifiedScoreForRecord(record({ trials: [trial(10), trial(10), trial(10)] }));
    const unsteady = unifiedScoreForRecord(record({ trials: [trial(10), trial(11), trial(10)] }));
    expect(steady.total).toBe(100);
    expect(steady.total!).toBeGreaterThanOrEqual(unsteady.total!);
  });
});

describe('computeUnifiedScore', () => {
  it.each([
    [89.95, 'S'], [89.94, 'A'], [80, 'A'], [79.9, 'B'], [65, 'B'], [64.9, 'C'], [50, 'C'], [49.9, 'D'],
  ])('a total of %d is grade %s', (value, grade) => {
    expect(computeUnifiedScore({ precision: value, speed: null, stability: null }, axisWeights).grade).toBe(grade);
  });

  it('rounds the total to tenths with halves upward and skips weightless axes', () => {
    expect(computeUnifiedScore({ precision: 80.25, speed: null, stability: null }, axisWeights).total).toBe(80.3);
    expect(computeUnifiedScore({ precision: 50, speed: 100, stability: null }, { precision: 1, speed: 0, stability: 1 }).total).toBe(50);
    expect(computeUnifiedScore({ precision: 60, speed: 90, stability: 90 }, axisWeights).total).toBe(78);
  });
});
