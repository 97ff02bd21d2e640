import { heroValue, longestCorrectRun, sessionResultStats, trendValue } from './resultAnalytics';
import { extraTap, missed, record, trial } from '../records/testing/testRecords';

const at = (day: number) => `2026-03-${String(day).padStart(2, '0')}T08:00:00.000Z`;
const beats = (...errors: number[]) => errors.map((e) => trial(e, Math.abs(e) <= 110));
const now = new Date('2026-03-20T12:00:00Z');

describe('values of one record', () => {
  it('draws the trend of median error, coins or go accuracy', () => {
    expect(trendValue(record({ trials: beats(-10, 30) }))).toBe(20);
    expect(trendValue(record({ trials: [missed()] }))).toBeUndefined();
    expect(trendValue(record({ task: 'rhythmDrive', coins: 7 }))).toBe(7);
    expect(trendValue(record({ task: 'rhythmColor', trials: [trial(0, true, { shouldRespond: true }), trial(0, false, { shouldRespond: true })] }))).toBe(50);
    expect(heroValue(record({ trials: [...beats(0, 0, 0), missed()] }))).toBe(75);
  });

  it('ends a correct run at every wrong trial, extra taps included', () => {
    expect(longestCorrectRun([trial(0), trial(0), extraTap(), trial(0), trial(0), trial(0), missed()])).toBe(3);
  });
});

describe('sessionResultStats for beat rounds', () => {
  it('shows no comparison for a first round', () => {
    const r = record({ startedAt: at(20), trials: beats(-20, 20) });
    const stats = sessionResultStats(r, [r], now);
    expect(stats.newBest).toBe(false);
    expect(stats.compare).toMatchObject({ label: '中位误差', value: '20 毫秒', good: true });
    expect(stats.compare?.delta).toBeUndefined();
    expect(stats.summary).toEqual([
      { value: '—', label: '比第一次进步' },
      { value: '20 毫秒', label: '近 5 次平均' },
      { value: '20 毫秒', label: '个人最佳' },
    ]);
    expect(stats.sessionNumber).toBe(1);
    expect(stats.streakDays).toBe(1);
  });

  it('splits five beats at level 2 by the 50 ms window', () => {
    const stats = sessionResultStats(record({ trials: beats(-70, -10, 0, 20, 60) }), [], now);
    expect(stats.distribution).toEqual({ early: 20, good: 60, late: 20, window: 50, note: '平均 正好' });
    expect(stats.tiles[1]).toEqual({ value: '3', label: '完美' });
  });

  it('keeps every share at or above zero and the sum at 100', () => {
    const stats = sessionResultStats(record({ startLevel: 1, trials: [trial(-100), ...beats(0, 0, 0, 0, 0, 0, 0)] }), [], now);
    expect(stats.distribution).toMatchObject({ early: 12, good: 88, late: 0, window: 80 });
  });

  it('notes the mean direction and the missed beats', () => {
    const stats = sessionResultStats(record({ startLevel: 3, trials: [...beats(-40, -20), missed(), extraTap()] }), [], now);
    expect(stats.distribution).toMatchObject({ early: 50, good: 50, late: 0, window: 30, note: '平均 早 30 毫秒 · 漏拍 1' });
    expect(stats.tiles[0]).toEqual({ value: '±14', label: '节奏波动（毫秒）' });
  });

  it('has no trend point, comparison or distribution without an answered beat', () => {
    const stats = sessionResultStats(record({ trials: [missed(), missed()] }), [], now);
    expect(stats.trend.points).toEqual([]);
    expect(stats.compare).toBeUndefined();
    expect(stats.distribution).toBeUndefined();
    expect(stats.tiles.map((t) => t.value)).toEqual(['—', '0', '0']);
  });

  it.each([
    { from: 40, to: 30, value: '↓ 25%', label: '比第一次更准', good: true, delta: '比上次更准 10 毫秒' },
    { from: 40, to: 50, value: '↑ 25%', label: '比第一次误差大', good: false, delta: '比上次误差大 10 毫秒' },
  ])('compares $from ms then $to ms with the first round', ({ from, to, value, label, good, delta }) => {
    const first = record({ startedAt: at(1), trials: beats(from) });
    const current = record({ startedAt: at(2), trials: beats(to) });
    const stats = sessionResultStats(current, [first, current], now);
    expect(stats.summary[0]).toEqual({ value, label, good });
    expect(stats.compare).toMatchObject({ delta, good });
  });

  it('compares only rounds of the same setting', () => {
    const r = record({ startedAt: at(5), bpm: 60, startLevel: 2, trials: beats(10) });
    const history = [
      record({ startedAt: at(1), bpm: 66, startLevel: 2, trials: beats(5) }),
      record({ startedAt: at(2), bpm: 60, startLevel: 1, trials: beats(5) }),
      record({ startedAt: at(3), bpm: 60, startLevel: 2, rhythmLevel: 2, trials: beats(5) }),
      record({ startedAt: at(4), bpm: 60, startLevel: 2, participantId: 'other', trials: beats(5) }),
      record({ startedAt: at(4), bpm: 60, startLevel: 2, protocolVersion: 'rhythm-assessment-v1', trials: beats(5) }),
    ];
    expect(sessionResultStats(r, history, now).sessionNumber).toBe(1);
    const level = record({ startedAt: at(6), rhythmLevel: 2, trials: beats(10) });
    expect(sessionResultStats(level, history, now).sessionNumber).toBe(2);
  });

  describe('puts the history in time order however it is handed over', () => {
    // Two rounds share a start: they keep the order they were handed over in.
    const rounds = [1, 2, 2, 3].map((day, i) => record({ id: `h${i}`, startedAt: at(day), trials: beats(10 * (i + 1)) }));
    const r = record({ id: 'now', startedAt: at(2), trials: beats(50) });
    it.each([
      ['newest first, no two at once', [rounds[3], rounds[2], rounds[0]], [10, 30, 50, 40], 30],
      ['newest first', [rounds[3], rounds[1], rounds[2], rounds[0]], [10, 20, 30, 50, 40], 30],
      ['oldest first', rounds, [10, 20, 30, 50, 40], 30],
      ['shuffled', [rounds[2], rounds[0], rounds[3], rounds[1]], [10, 30, 20, 50, 40], 20],
      ['with the round itself', [rounds[3], r, rounds[1], rounds[2], rounds[0]], [10, 20, 30, 50, 40], 30],
    ])('%s', (_, history, values, previous) => {
      const stats = sessionResultStats(r, history, now);
      expect(stats.trend.points.map((p) => p.value)).toEqual(values);
      // The round of day 3 came after it: in its trend, not in its count.
      expect(stats.sessionNumber).toBe(values.length - 1);
      expect(stats.compare?.delta).toBe(`比上次误差大 ${50 - previous} 毫秒`);
    });
  });

  it('follows a history that grows round by round', () => {
    const rounds = [40, 30, 20].map((error, i) => record({ id: `g${i}`, startedAt: at(i + 1), trials: beats(error) }));
    expect(sessionResultStats(rounds[1], [rounds[0]], now).sessionNumber).toBe(2);
    const stats = sessionResultStats(rounds[2], [rounds[1], rounds[0]], now);
    expect(stats.sessionNumber).toBe(3);
    expect(stats.compare?.delta).toBe('比上次更准 10 毫秒');
    expect(stats.summary[2]).toEqual({ value: '20 毫秒', label: '个人最佳' });
    // The first round, opened again after the others, is still the first.
    expect(sessionResultStats(rounds[0], [rounds[2], rounds[1]], now).sessionNumber).toBe(1);
  });

  it('needs a strictly higher hero value for a new best', () => {
    const old = record({ startedAt: at(1), trials: beats(0, 0) });
    expect(sessionResultStats(record({ startedAt: at(2), trials: beats(0, 0) }), [old], now).newBest).toBe(false);
    expect(sessionResultStats(record({ startedAt: at(2), trials: beats(0, 0) }), [record({ startedAt: at(1), trials: [trial(0), missed()] })], now).newBest).toBe(true);
  });
});

describe('sessionResultStats for drive and colour rounds', () => {
  it('compares coins with the last drive', () => {
    const prev = record({ task: 'rhythmDrive', startedAt: at(1), coins: 9 });
    const r = record({ task: 'rhythmDrive', startedAt: at(2), coins: 7, collisions: 2, durationSeconds: 59.6, trials: [{ decisionCorrect: true }, { decisionCorrect: false }] as never });
    const stats = sessionResultStats(r, [prev], now);
    expect(stats).toMatchObject({ heroValue: 7, heroLabel: '金币得分', heroUnit: '枚', compare: { label: '上次', value: '9 枚', delta: '少 2 枚', good: false } });
    expect(stats.tiles).toEqual([
      { value: '60 秒', label: '行驶时间' },
      { value: '50%', label: '道路判断正确' },
      { value: '2 / 3', label: '碰撞' },
    ]);
    expect(stats.summary[0]).toEqual({ value: '-2 枚', label: '比第一次', good: false });
    expect(stats.trend).toMatchObject({ title: '金币趋势', unit: '枚', higherBetter: true });
  });

  it('shows the colour tiles', () => {
    const go = (ok: boolean) => trial(12, ok, { shouldRespond: true, responded: ok, timingTask: 'rhythm' });
    const r = record({ task: 'rhythmColor', trials: [go(true), go(true), go(false)] });
    const stats = sessionResultStats(r, [], now);
    expect(stats).toMatchObject({ heroValue: 67, heroLabel: '该拍时拍对', heroUnit: '%' });
    expect(stats.tiles).toEqual([
      { value: '—', label: '该停时停对' },
      { value: '12 ms', label: '跟拍偏差' },
      { value: '2', label: '最长连续正确' },
    ]);
    expect(stats.distribution).toBeUndefined();
  });
});
