// Local days matter here: use a zone with daylight saving.
process.env.TZ = 'Europe/Berlin';

import { earnedBadges, newBadges } from './badges';
import { currentStreakDays, longestStreakDays } from './calendar';
import { extraTap, missed, record, trial, trialsAt } from '../records/testing/testRecords';

const local = (y: number, m: number, d: number, h = 10) => new Date(y, m - 1, d, h).toISOString();
const on = (...days: Array<[number, number, number]>) => days.map(([y, m, d]) => record({ startedAt: local(y, m, d) }));
const earned = (records: ReturnType<typeof record>[], now = new Date(2026, 2, 20)) =>
  earnedBadges(records, now).filter((b) => b.earned).map((b) => b.id);

describe('training days', () => {
  it('counts Monday, Tuesday and Thursday as a longest run of 2', () => {
    expect(longestStreakDays(on([2026, 3, 2], [2026, 3, 3], [2026, 3, 5]))).toBe(2);
  });

  it('keeps a run across the spring clock change', () => {
    expect(longestStreakDays(on([2026, 3, 28], [2026, 3, 29], [2026, 3, 30]))).toBe(3);
  });

  it('counts two rounds late at night and early next morning as two days', () => {
    const records = [record({ startedAt: local(2026, 3, 2, 23) }), record({ startedAt: local(2026, 3, 3, 0) })];
    expect(longestStreakDays(records)).toBe(2);
  });

  it.each([
    { days: [[2026, 3, 20], [2026, 3, 19], [2026, 3, 18]] as Array<[number, number, number]>, want: 3 },
    { days: [[2026, 3, 19], [2026, 3, 18]] as Array<[number, number, number]>, want: 0 },
  ])('current streak of $days is $want', ({ days, want }) => {
    expect(currentStreakDays(on(...days), new Date(2026, 2, 20, 21))).toBe(want);
  });
});

describe('earnedBadges', () => {
  it('lists the eleven badges in order, none earned without records', () => {
    const badges = earnedBadges([], new Date());
    expect(badges.map((b) => b.id)).toEqual(['first', 'streak3', 'streak7', 'streak30', 'star3', 'star10', 'taps1000', 'taps5000', 'explorer', 'clear10', 'assess']);
    expect(badges.every((b) => !b.earned)).toBe(true);
  });

  it.each([
    { name: 'first round', records: on([2026, 3, 1]), has: ['first'] },
    { name: 'three days in a row', records: on([2026, 3, 1], [2026, 3, 2], [2026, 3, 3]), has: ['first', 'streak3'] },
    { name: 'an assessment alone', records: [record({ protocolVersion: 'rhythm-assessment-v1' })], has: ['assess'] },
    { name: 'one three-star round', records: [record({ trials: trialsAt(90, 10) })], has: ['first', 'star3'] },
    { name: 'level 10 passed', records: [record({ rhythmLevel: 10, trials: trialsAt(60, 10) })], has: ['first', 'clear10'] },
    { name: 'six kinds of game', records: ['rhythm', 'rhythmFruit', 'rhythmDrum', 'rhythmColor', 'rhythmDrive', 'rhythmDual'].map((task) => record({ task })), has: ['first', 'explorer'] },
    { name: 'five kinds are not enough', records: ['rhythm', 'rhythmFruit', 'rhythmDrum', 'rhythmColor', 'rhythmDrive'].map((task) => record({ task })), has: ['first'] },
  ])('$name', ({ records, has }) => {
    expect(earned(records)).toEqual(has);
  });

  it('counts answered beats and extra taps toward the tap badges', () => {
    const r = record({ trials: [...Array.from({ length: 8 }, () => trial(0)), missed(), missed(), extraTap(), extraTap(), extraTap()] });
    const many = Array.from({ length: 90 }, () => r);
    expect(earned(many)).not.toContain('taps1000');
    expect(earned([...many, r])).toContain('taps1000');
  });
});

describe('newBadges', () => {
  it('gives first for the very first round, counted once even when already saved', () => {
    const r = record({ startedAt: local(2026, 3, 20) });
    expect(newBadges([], r).map((b) => b.id)).toEqual(['first']);
    expect(newBadges([r], r).map((b) => b.id)).toEqual(['first']);
  });

  it('gives nothing for a round that repeats what the history earned', () => {
    const history = [record({ startedAt: local(2026, 3, 19) })];
    expect(newBadges(history, record({ startedAt: local(2026, 3, 19, 12) }), new Date(2026, 2, 20))).toEqual([]);
  });
});
