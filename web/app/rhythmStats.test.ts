import { rhythmStats } from './rhythmStats';
import { extraTap, missed, record, trial } from '../records/testing/testRecords';

describe('rhythmStats', () => {
  it('gives no data without records', () => {
    expect(rhythmStats([])).toMatchObject({ sessionCount: 0, trialCount: 0, accuracy: 0, medianAbsoluteError: 0, tendency: '暂无数据' });
  });

  it('counts beat rounds but never drive rounds or assessments', () => {
    const stats = rhythmStats([
      record({ trials: [trial(-10), trial(0), missed(), extraTap()] }),
      record({ task: 'rhythmDrive', trials: [trial(5)] }),
      record({ protocolVersion: 'rhythm-assessment-v1', trials: [trial(5)] }),
      record({ task: 'stroop', trials: [trial(5)] }),
    ]);
    expect(stats).toMatchObject({ sessionCount: 1, trialCount: 4, correctCount: 2, accuracy: 50, tappedCount: 3, earlyCount: 1, lateCount: 0, averageEarlyMs: 10, medianAbsoluteError: 5, tendency: '偏快' });
  });

  it('takes only rhythm-tapping trials of a colour round', () => {
    const stats = rhythmStats([
      record({
        task: 'rhythmColor',
        trials: [
          trial(20, true, { shouldRespond: true, timingTask: 'rhythm' }),
          trial(30, true, { shouldRespond: true, timingTask: 'reaction' }),
          trial(0, true, { shouldRespond: false, timingTask: 'rhythm' }),
          trial(40, true, { shouldRespond: true, colorMode: 'inhibit' }),
          trial(50, true, { shouldRespond: true, colorMode: 'react' }),
        ],
      }),
    ]);
    expect(stats).toMatchObject({ trialCount: 2, lateCount: 2, averageLateMs: 30, tendency: '偏慢' });
  });

  it('reads the timing verdict of old English records', () => {
    const stats = rhythmStats([record({ task: 'rhythmEnglish', trials: [trial(10, false, { timingCorrect: true }), trial(10, true)] })]);
    expect(stats.correctCount).toBe(2);
  });

  it.each([
    { errors: [10, 20, 25, 40], median: 23 },
    { errors: [10, -20, 40], median: 20 },
    { errors: [-5, 5], median: 5, tendency: '快慢相近' },
  ])('median of $errors is $median', ({ errors, median, tendency }) => {
    const stats = rhythmStats([record({ trials: errors.map((e) => trial(e)) })]);
    expect(stats.medianAbsoluteError).toBe(median);
    if (tendency) expect(stats.tendency).toBe(tendency);
  });
});
