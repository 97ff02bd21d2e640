import { computeBoard } from './leaderboard';
import { levelProgress, sessionStars } from './levels';
import { resultNextAction, resultStatusLine } from './resultLines';
import { sessionResultStats } from './resultAnalytics';
import { endedEarlyText, isEndedEarly, ranShort } from './roundEnd';
import { withSaveTimeFields } from './saveTimeFields';
import { record, trial, trialsAt } from '../records/testing/testRecords';
import type { SessionRecord } from '../records/trainingTypes';

describe('ranShort', () => {
  it.each<[string, Partial<SessionRecord>, boolean]>([
    ['a level round played to its end', { configuredDurationSeconds: 45, durationSeconds: 51.2 }, false],
    ['a level round left after two taps', { configuredDurationSeconds: 45, durationSeconds: 6.4 }, true],
    ['an untimed round ended by the user', { configuredDurationSeconds: 0, durationSeconds: 12 }, false],
    ['a drive stopped by the user', { task: 'rhythmDrive', configuredDurationSeconds: 60, durationSeconds: 20, endReason: 'stopped' }, true],
    ['a drive ended by its third collision', { task: 'rhythmDrive', configuredDurationSeconds: 60, durationSeconds: 20, endReason: 'collisions' }, false],
  ])('%s', (_name, fields, short) => {
    expect(ranShort(record(fields))).toBe(short);
  });

  it('is decided on the played length, pauses taken off, when the round is saved', () => {
    const played = record({ task: 'rhythmFruit', configuredDurationSeconds: 45, durationSeconds: 50 });
    expect(isEndedEarly(withSaveTimeFields(played, { pausedTotalMs: 0, rhythmLevel: 3 }))).toBe(false);
    expect(isEndedEarly(withSaveTimeFields(played, { pausedTotalMs: 20_000, rhythmLevel: 3 }))).toBe(true);
  });
});

describe('a level round ended early', () => {
  // level 3: two taps on the beat and a quit, beside the same level played in full
  const at = (day: number) => `2026-03-0${day}T08:00:00.000Z`;
  const full = (day: number, percent: number) =>
    record({ task: 'rhythmFruit', rhythmLevel: 3, startedAt: at(day), durationSeconds: 50, configuredDurationSeconds: 45, trials: trialsAt(percent, 50) });
  const early = (day: number) =>
    record({ task: 'rhythmFruit', rhythmLevel: 3, startedAt: at(day), durationSeconds: 6.4, configuredDurationSeconds: 45, endedEarly: true, trials: [trial(3), trial(-4)] });
  const board = (records: SessionRecord[]) =>
    computeBoard('all', records, [{ id: 'p1', name: '小红' }], { game: 'rhythmFruit', level: 3, now: new Date('2026-03-06T12:00:00.000Z') });

  it.each<[string, SessionRecord[], { stars: number | null; levelStars: number; newBest: boolean; status: string; next: boolean; board: number }]>([
    ['first and only round', [early(5)], { stars: null, levelStars: 0, newBest: false, status: '第 3 关 · 提前结束 · 练了 6 秒（本轮 45 秒），不计星级、过关和纪录', next: false, board: 0 }],
    ['after a full round at 70 %', [full(3, 70), early(5)], { stars: null, levelStars: 1, newBest: false, status: '第 3 关 · 提前结束 · 练了 6 秒（本轮 45 秒），不计星级、过关和纪录', next: false, board: 1 }],
  ])('%s: no stars, pass, unlock, record or board place', (_name, records, expected) => {
    const shown = records[records.length - 1];
    expect(sessionStars(shown)).toBe(expected.stars);
    // level 3 keeps only the stars of full rounds
    expect(levelProgress(records, 'rhythmFruit').stars[2]).toBe(expected.levelStars);
    expect(sessionResultStats(shown, records).newBest).toBe(expected.newBest);
    expect(resultStatusLine(shown)).toBe(expected.status);
    expect(resultNextAction(shown, false) !== undefined).toBe(expected.next);
    expect(board(records).length).toBe(expected.board);
  });

  it('leaves a later full round measured against full rounds only', () => {
    // the 100 % of two taps is no record to beat
    const later = full(6, 80);
    const stats = sessionResultStats(later, [early(5), full(3, 70), later]);
    expect(stats.newBest).toBe(true);
    expect(stats.trend.points).toHaveLength(2);
    expect(sessionStars(later)).toBe(2);
    expect(resultStatusLine(later)).toBe('第 3 关 · 过关');
  });

  it('opens no next level, however many levels below were passed', () => {
    const passed = [1, 2].map((n) => record({ task: 'rhythmFruit', rhythmLevel: n, trials: trialsAt(95, 20) }));
    expect(levelProgress([...passed, early(5)], 'rhythmFruit').unlocked).toBe(3);
    expect(levelProgress([...passed, full(3, 95)], 'rhythmFruit').unlocked).toBe(4);
  });

  it('says how long was played in a free round', () => {
    expect(endedEarlyText(record({ configuredDurationSeconds: 60, durationSeconds: 12.4 }))).toBe('提前结束 · 练了 12 秒（本轮 60 秒），不计星级、过关和纪录');
  });
});
