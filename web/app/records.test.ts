import type { SessionRecord } from '../records/trainingTypes';
import { buildAssessmentRecord } from '../assessment/assessmentRecord';
import { assessmentData, tapsOnEveryTarget } from '../assessment/testData';
import { historyFiguresOf, recordPaceText } from './historyFigures';
import {
  assessmentList, assessmentStatusText, hitRateText, perGameStats as gameStatsOf, recentRecords as recentOf, recordsOverview as overviewOf,
  recordTimeLabel, sinceText, stageChange, stageComparison as stagesOf, stageValueText, type StagePoint,
} from './records';
import { record, trial, trialsAt } from '../records/testing/testRecords';

// The view works from each round's figures, as they are worked out from its record.
const recordsOverview = (records: SessionRecord[], at?: Date) => overviewOf(historyFiguresOf(records), at);
const stageComparison = (records: SessionRecord[]) => stagesOf(historyFiguresOf(records));
const perGameStats = (records: SessionRecord[]) => gameStatsOf(historyFiguresOf(records));
const recentRecords = (records: SessionRecord[]) => recentOf(historyFiguresOf(records)).map((r) => r.id);

const local = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);
const iso = (y: number, m: number, d: number, h = 12, min = 0) => local(y, m, d, h, min).toISOString();
const now = local(2026, 4, 8, 20);
const assessment = (fields: Partial<SessionRecord> = {}) =>
  record({ task: 'rhythm', protocolVersion: 'rhythm-assessment-v1', mode: 'assessment', ...fields });
/** An assessment that passes the assessment's own validity test. */
const validAssessment = (startedAt: string) =>
  buildAssessmentRecord('p1', assessmentData({ taps: tapsOnEveryTarget(() => 0) }), startedAt) as unknown as SessionRecord;

describe('recordsOverview', () => {
  it('sums rounds, days, minutes and the streak, without assessments', () => {
    const records = [
      record({ startedAt: iso(2026, 4, 8, 9), durationSeconds: 60 }),
      record({ startedAt: iso(2026, 4, 8, 10), durationSeconds: 45 }),
      record({ startedAt: iso(2026, 4, 7), durationSeconds: 44 }),
      record({ startedAt: iso(2026, 3, 1), durationSeconds: undefined as unknown as number }),
      assessment({ startedAt: iso(2026, 2, 1), durationSeconds: 600 }),
    ];
    expect(recordsOverview(records, now)).toEqual({
      total: 4, days: 3, last7: 3, minutes: 2, streak: 2, since: iso(2026, 3, 1),
    });
  });

  it('counts 00:00 six days ago in the last seven days, not 23:59 the day before', () => {
    const records = [record({ startedAt: iso(2026, 4, 2, 0, 0) }), record({ startedAt: iso(2026, 4, 1, 23, 59) })];
    expect(recordsOverview(records, now).last7).toBe(1);
  });

  it('has no start without rounds', () => {
    expect(recordsOverview([assessment()], now)).toEqual({ total: 0, days: 0, last7: 0, minutes: 0, streak: 0 });
  });
});

describe('stageComparison', () => {
  const at = (startedAt: string, fields: Partial<SessionRecord> = {}) => record({ startedAt, trials: trialsAt(80, 10), ...fields });

  it('groups by Monday week with three weeks or more', () => {
    const records = [at(iso(2026, 4, 8)), at(iso(2026, 3, 24)), at(iso(2026, 3, 31)), at(iso(2026, 4, 1))];
    const result = stageComparison(records);
    expect(result.unit).toBe('周');
    expect(result.points.map((p) => [p.label, p.count])).toEqual([['3/23 周', 1], ['3/30 周', 2], ['4/6 周', 1]]);
    expect(result.points[0].at).toBe(local(2026, 3, 23, 0).toISOString());
  });

  it('groups by day when two weeks hold three days', () => {
    const records = [at(iso(2026, 4, 1)), at(iso(2026, 4, 2)), at(iso(2026, 4, 6))];
    const result = stageComparison(records);
    expect(result.unit).toBe('天');
    expect(result.points.map((p) => p.label)).toEqual(['4/1', '4/2', '4/6']);
  });

  it('gives one point per round when all rounds are on one day', () => {
    const records = [at(iso(2026, 4, 1, 10)), at(iso(2026, 4, 1, 9)), at(iso(2026, 4, 1, 11))];
    const result = stageComparison(records);
    expect(result.unit).toBe('次');
    expect(result.points.map((p) => [p.label, p.at])).toEqual([
      ['第 1 次', iso(2026, 4, 1, 9)], ['第 2 次', iso(2026, 4, 1, 10)], ['第 3 次', iso(2026, 4, 1, 11)],
    ]);
  });

  it('leaves out colour, drive, removed-game and assessment rounds', () => {
    const records = [
      at(iso(2026, 3, 1), { task: 'rhythmColor' }),
      at(iso(2026, 3, 9), { task: 'rhythmDrive' }),
      at(iso(2026, 3, 16), { task: 'rhythmEnglish' }),
      assessment({ startedAt: iso(2026, 3, 23) }),
      at(iso(2026, 4, 1), { task: 'rhythmDual' }),
    ];
    expect(stageComparison(records)).toMatchObject({ unit: '次', points: [{ count: 1 }] });
  });

  it('scores each group from its taps', () => {
    const records = [
      at(iso(2026, 4, 1, 9), { trials: [trial(20), trial(-40, false)] }),
      at(iso(2026, 4, 1, 10), { trials: [trial(10), trial(30)] }),
    ];
    expect(stageComparison(records).points.map((p) => [p.accuracy, p.medianError])).toEqual([[50, 30], [100, 20]]);
  });
});

describe('stageChange', () => {
  const point = (accuracy: number, medianError: number): StagePoint => ({ at: '', label: '', accuracy, medianError, count: 1 });

  it.each([
    [[point(70, 40), point(85, 30)], 'accuracy', { text: '提升 15%', good: true }],
    [[point(70, 40), point(60, 30)], 'accuracy', { text: '下降 10%', good: false }],
    [[point(70, 40), point(75, 70), point(70, 30)], 'accuracy', { text: '持平', good: true }],
    [[point(70, 40), point(85, 30)], 'error', { text: '更准 10 毫秒', good: true }],
    [[point(70, 30), point(85, 42)], 'error', { text: '误差多 12 毫秒', good: false }],
    [[point(70, 30)], 'accuracy', undefined],
  ] as const)('%j on %s', (points, metric, expected) => {
    expect(stageChange(points, metric)).toEqual(expected);
  });

  it('writes values with their units', () => {
    expect(stageValueText(point(85, 30), 'accuracy')).toBe('85%');
    expect(stageValueText(point(85, 30), 'error')).toBe('30 毫秒');
  });
});

describe('perGameStats', () => {
  it('gives count, latest, best and the last 12 values per game, newest game first', () => {
    const drum = Array.from({ length: 14 }, (_, i) => record({ task: 'rhythmDrum', startedAt: iso(2026, 3, i + 1), trials: trialsAt(i * 5, 20) }));
    const drive = record({ task: 'rhythmDrive', startedAt: iso(2026, 4, 2), coins: 7 });
    const stats = perGameStats([drive, ...drum.reverse(), assessment({ startedAt: iso(2026, 4, 5) }), record({ task: 'rhythmEnglish' })]);
    expect(stats.map((s) => s.task)).toEqual(['rhythmDrive', 'rhythmDrum']);
    expect(stats[0]).toMatchObject({ count: 1, latest: 7, best: 7, unit: '枚', spark: [7], last: { id: drive.id } });
    expect(stats[1]).toMatchObject({ count: 14, latest: 65, best: 65, unit: '%' });
    expect(stats[1].spark).toEqual([10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65]);
    expect(stats[1].last.startedAt).toBe(iso(2026, 3, 14));
  });
});

describe('recent and assessment lists', () => {
  it('lists the newest 60 rounds and the valid assessments apart', () => {
    const rounds = Array.from({ length: 70 }, (_, i) => record({ startedAt: new Date(local(2026, 1, 1).getTime() + i * 3_600_000).toISOString() }));
    const valid = validAssessment(iso(2026, 4, 1));
    const broken = assessment({ startedAt: iso(2026, 4, 2) });
    const records = [...rounds, valid, broken, record({ task: 'rhythmEnglish', startedAt: iso(2026, 4, 3) })];
    const recent = recentRecords(records);
    expect(recent).toHaveLength(60);
    expect(recent[0]).toBe(broken.id);
    expect(recent).not.toContain(valid.id);
    expect(recent.at(-1)).toBe(rounds[11].id);
    const listed = assessmentList(historyFiguresOf([valid, broken, validAssessment(iso(2026, 4, 5))]));
    expect(listed.map((r) => [r.startedAt, r.reading])).toEqual([
      [iso(2026, 4, 5), { completed: true, validTiming: true, hitRate: 100 }],
      [iso(2026, 4, 1), { completed: true, validTiming: true, hitRate: 100 }],
    ]);
  });
});

describe('row texts', () => {
  it.each([
    [{ bpm: 66 }, '66 BPM'],
    [{ bpm: undefined, durationSeconds: 44.6 }, '45 秒'],
    [{ bpm: 0, durationSeconds: 30 }, '30 秒'],
    [{ bpm: 54, endedEarly: true }, '54 BPM · 提前结束'],
  ])('%j reads %s', (fields, text) => {
    expect(recordPaceText(record(fields))).toBe(text);
  });

  it('writes the local start time and the first day', () => {
    expect(recordTimeLabel(iso(2026, 4, 8, 9, 5))).toBe('4/8 9:05');
    expect(sinceText(iso(2026, 3, 1))).toBe(' · 从 3/1 开始');
    expect(sinceText(undefined)).toBe('');
  });
});

describe('assessment rows', () => {
  it.each([
    [{ completed: true, validTiming: true }, '已完成'],
    [{ completed: true, validTiming: false }, '时序需复核'],
    [{ completed: false, validTiming: true }, '已中断'],
    [{ completed: false, validTiming: false }, '已中断'],
  ])('%j reads %s', (score, text) => {
    expect(assessmentStatusText(score)).toBe(text);
  });

  it.each([
    [87, '87% 跟拍率'],
    [0, '0% 跟拍率'],
    [null, '—'],
  ])('hit rate %s reads %s', (rate, text) => {
    expect(hitRateText(rate)).toBe(text);
  });
});
