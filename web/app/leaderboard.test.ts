import type { Participant, RhythmTrial } from '../records/trainingTypes';
import {
  ageBandOf, boardStanding, boardValueText, checkInStreakDays, computeBoard, entrantsOf, initialChoices, listedEntries,
  weekLabel, weekStart, type BoardEntry, type Entrant,
} from './leaderboard';
import { missed, record, trial, trialsAt } from '../records/testing/testRecords';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const iso = (y: number, m: number, d: number, h = 12, min = 0) => local(y, m, d, h, min).toISOString();
// Wednesday 1 April 2026, noon; the week began on Monday 30 March.
const now = local(2026, 4, 1, 12);

/** 25 beats, 23 of them correct (92 %), the correct taps spread by `spread`. */
function spreadTrials(spread: number): RhythmTrial[] {
  return [...Array.from({ length: 23 }, (_, i) => trial(i % 2 === 0 ? spread : -spread)), missed(), missed()];
}

describe('weeks', () => {
  it.each([
    ['Wednesday', local(2026, 4, 1, 12), local(2026, 3, 30)],
    ['Sunday 23:59', local(2026, 4, 5, 23, 59), local(2026, 3, 30)],
    ['Monday 00:00', local(2026, 4, 6), local(2026, 4, 6)],
  ])('%s', (_name, at, monday) => {
    expect(weekStart(at)).toEqual(monday);
  });

  it.each([
    [local(2026, 4, 1), '3月30日–4月5日'],
    [local(2026, 4, 8), '4月6日–12日'],
  ])('labels the week of %s', (at, label) => {
    expect(weekLabel(at)).toBe(label);
  });
});

describe('checkInStreakDays', () => {
  it.each<[string, Array<[number, number]>, number]>([
    ['today and the two days before', [[4, 1], [3, 31], [3, 30]], 3],
    ['yesterday and the day before, not yet today', [[3, 31], [3, 30]], 2],
    ['last trained two days ago', [[3, 30]], 0],
    ['a gap of one day', [[4, 1], [3, 30]], 1],
    ['nothing', [], 0],
  ])('%s', (_name, days, streak) => {
    const records = days.map(([m, d]) => record({ startedAt: iso(2026, m, d) }));
    expect(checkInStreakDays(records, now)).toBe(streak);
  });
});

describe('ageBandOf', () => {
  it.each([
    [3, '4-6'],
    [9, '7-9'],
    [10, '10-12'],
    [70, '70+'],
    [200, '70+'],
    [201, undefined],
    [undefined, undefined],
  ])('age %s is in band %s', (age, band) => {
    expect(ageBandOf(age)?.id).toBe(band);
  });
});

const entrant = (id: string, name: string, age?: number): Entrant => (age === undefined ? { id, name } : { id, name, age });

describe('computeBoard on the accuracy boards', () => {
  const opts = { game: 'rhythmDrum', level: 4, band: '7-9', now };

  it('ranks equal accuracy by the smaller spread, then by Chinese name order', () => {
    const entrants = [entrant('a', '张三', 8), entrant('b', '李四', 8), entrant('c', '王五', 8)];
    const records = [
      record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), trials: spreadTrials(40) }),
      record({ participantId: 'b', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), trials: spreadTrials(20) }),
      record({ participantId: 'c', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), trials: spreadTrials(40) }),
    ];
    const board = computeBoard('all', records, entrants, opts);
    expect(board.map((e) => [e.name, e.value])).toEqual([['李四', 92], ['王五', 92], ['张三', 92]]);
    expect(board[0].tie).toBeLessThan(board[1].tie as number);
  });

  it('takes the best round of the week: highest accuracy, then the smallest spread', () => {
    const records = [
      record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 30), trials: spreadTrials(50) }),
      record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), trials: spreadTrials(10) }),
      record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 4, 1, 8), trials: trialsAt(80) }),
    ];
    const [entry] = computeBoard('all', records, [entrant('a', '甲')], opts);
    expect(entry.value).toBe(92);
    expect(entry.tie).toBe(computeBoard('all', [records[1]], [entrant('a', '甲')], opts)[0].tie);
  });

  it.each([
    ['another level', { rhythmLevel: 3, trials: trialsAt(100) }],
    ['a free round', { rhythmLevel: undefined, trials: trialsAt(100) }],
    ['another game', { task: 'rhythmFruit', trials: trialsAt(100) }],
    ['last Sunday 23:59', { startedAt: iso(2026, 3, 29, 23, 59), trials: trialsAt(100) }],
  ])('does not count %s', (_name, fields) => {
    const r = record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), ...fields });
    expect(computeBoard('all', [r], [entrant('a', '甲', 8)], opts)).toEqual([]);
  });

  it('keeps a Sunday 23:59 round in its week until Monday 00:00', () => {
    const r = record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 4, 5, 23, 59), trials: trialsAt(90) });
    expect(computeBoard('all', [r], [entrant('a', '甲')], { ...opts, now: local(2026, 4, 5, 23, 59) })).toHaveLength(1);
    expect(computeBoard('all', [r], [entrant('a', '甲')], { ...opts, now: local(2026, 4, 6) })).toEqual([]);
  });

  it('puts on the age board only entrants of the chosen band', () => {
    const entrants = [entrant('a', '甲', 3), entrant('b', '乙'), entrant('c', '丙', 8)];
    const records = entrants.map((e) =>
      record({ participantId: e.id, task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 31), trials: trialsAt(90) }),
    );
    expect(computeBoard('age', records, entrants, { ...opts, band: '4-6' }).map((e) => e.id)).toEqual(['a']);
    expect(computeBoard('age', records, entrants, { ...opts, band: undefined })).toEqual([]);
    expect(computeBoard('all', records, entrants, opts)).toHaveLength(3);
  });
});

describe('computeBoard on the progress board', () => {
  const opts = { game: 'rhythm', level: 1, now };
  const round = (startedAt: string, accuracy: number, fields = {}) =>
    record({ participantId: 'a', task: 'rhythmFruit', rhythmLevel: 3, startedAt, trials: trialsAt(accuracy), ...fields });

  it.each([
    ['80 and 90 this week against 70 last week', [round(iso(2026, 3, 30), 80), round(iso(2026, 3, 31), 90), round(iso(2026, 3, 25), 70)], 15],
    ['a drop', [round(iso(2026, 3, 31), 60), round(iso(2026, 3, 24), 75)], -15],
    ['the same', [round(iso(2026, 3, 31), 60), round(iso(2026, 3, 24), 60)], 0],
    [
      'free rounds keyed by tempo and start level',
      [round(iso(2026, 3, 31), 90, { rhythmLevel: undefined, bpm: 60 }), round(iso(2026, 3, 24), 80, { rhythmLevel: undefined, bpm: 60 })],
      10,
    ],
    [
      'the mean over two settings',
      [round(iso(2026, 3, 31), 90), round(iso(2026, 3, 24), 80), round(iso(2026, 3, 31), 71, { task: 'rhythm' }), round(iso(2026, 3, 24), 70, { task: 'rhythm' })],
      6,
    ],
  ])('%s', (_name, records, value) => {
    expect(computeBoard('progress', records, [entrant('a', '甲')], opts)).toEqual([{ id: 'a', name: '甲', value }]);
  });

  it.each([
    ['only this week', [round(iso(2026, 3, 31), 80)]],
    ['level 3 last week and level 4 this week', [round(iso(2026, 3, 24), 70), round(iso(2026, 3, 31), 90, { rhythmLevel: 4 })]],
    ['free rounds at another tempo', [round(iso(2026, 3, 24), 70, { rhythmLevel: undefined, bpm: 54 }), round(iso(2026, 3, 31), 90, { rhythmLevel: undefined, bpm: 60 })]],
    ['a round before last week', [round(iso(2026, 3, 22), 70), round(iso(2026, 3, 31), 90)]],
    ['a game without levels', [round(iso(2026, 3, 24), 70, { task: 'rhythmDual' }), round(iso(2026, 3, 31), 90, { task: 'rhythmDual' })]],
    [
      'assessment records',
      [
        round(iso(2026, 3, 24), 70, { task: 'rhythm', protocolVersion: 'rhythm-assessment-v1', rhythmLevel: undefined }),
        round(iso(2026, 3, 31), 90, { task: 'rhythm', protocolVersion: 'rhythm-assessment-v1', rhythmLevel: undefined }),
      ],
    ],
  ])('gives no entry for %s', (_name, records) => {
    expect(computeBoard('progress', records, [entrant('a', '甲')], opts)).toEqual([]);
  });
});

describe('computeBoard on the streak board', () => {
  it('counts every record of the entrant and leaves out a streak of 0', () => {
    const records = [
      record({ participantId: 'a', task: 'rhythmColor', startedAt: iso(2026, 3, 31) }),
      record({ participantId: 'a', task: 'rhythmDrive', startedAt: iso(2026, 3, 30) }),
      record({ participantId: 'b', startedAt: iso(2026, 3, 29) }),
    ];
    const board = computeBoard('streak', records, [entrant('a', '甲'), entrant('b', '乙')], { game: 'rhythm', level: 1, now });
    expect(board).toEqual([{ id: 'a', name: '甲', value: 2 }]);
  });
});

describe('entrantsOf', () => {
  const participant = (id: string, fields: Partial<Participant> = {}): Participant => ({
    id, accountId: 'acc', name: id, gender: 'unspecified', notes: '', archived: false, createdAt: '', updatedAt: '', ...fields,
  });

  it('leaves out archived participants and gives the age from the birth date', () => {
    const list = entrantsOf([participant('a', { birthDate: '2018-01-15' }), participant('b', { archived: true }), participant('c')], now);
    expect(list).toEqual([{ id: 'a', name: 'a', age: 8 }, { id: 'c', name: 'c' }]);
  });
});

describe('boardStanding', () => {
  const board = (values: number[]): BoardEntry[] => values.map((value, i) => ({ id: `p${i}`, name: `${i}`, value }));

  it.each([
    ['first place', [90, 80], 'p0', { rank: 1, gap: 0, goal: '' }],
    ['second, two points behind', [92, 90], 'p1', { rank: 2, gap: 2, goal: '超过第 1 名' }],
    ['second with an equal value', [90, 90], 'p1', { rank: 2, gap: 1, goal: '超过第 1 名' }],
    ['rank 21 level with the 20th', Array.from({ length: 21 }, () => 50), 'p20', { rank: 21, gap: 1, goal: '进前 20' }],
    ['rank 25 ten behind the 20th', [...Array.from({ length: 20 }, () => 60), 55, 55, 55, 55, 50], 'p24', { rank: 25, gap: 10, goal: '进前 20' }],
  ])('%s', (_name, values, id, expected) => {
    expect(boardStanding(board(values), id)).toMatchObject(expected);
  });

  it('gives null for a participant without an entry', () => {
    expect(boardStanding(board([80]), 'nobody')).toBeNull();
  });
});

describe('display', () => {
  it.each([
    ['streak', 3, '3 天'],
    ['progress', 15, '+15%'],
    ['progress', 0, '0%'],
    ['progress', -4, '-4%'],
    ['age', 92, '92%'],
  ] as const)('%s %s reads %s', (boardId, value, text) => {
    expect(boardValueText(boardId, value)).toBe(text);
  });

  it('lists ranks 4 to 50', () => {
    const rows = listedEntries(Array.from({ length: 60 }, (_, i) => i + 1));
    expect(rows[0]).toBe(4);
    expect(rows.at(-1)).toBe(50);
  });
});

describe('initialChoices', () => {
  it('starts from the newest level round and the participant’s band', () => {
    const sessions = [
      record({ participantId: 'a', task: 'rhythmDrum', rhythmLevel: 4, startedAt: iso(2026, 3, 30) }),
      record({ participantId: 'a', task: 'rhythmFruit', rhythmLevel: 6, startedAt: iso(2026, 3, 31) }),
      record({ participantId: 'a', task: 'rhythmCannon', startedAt: iso(2026, 4, 1) }),
      record({ participantId: 'b', task: 'rhythmSoccer', rhythmLevel: 9, startedAt: iso(2026, 4, 1) }),
    ];
    expect(initialChoices(sessions, entrant('a', '甲', 11))).toEqual({ board: 'age', game: 'rhythmFruit', level: 6, band: '10-12' });
  });

  it('falls back to the hidden-beat game, level 1 and band 7–9', () => {
    expect(initialChoices([], entrant('a', '甲'))).toEqual({ board: 'age', game: 'rhythmContinue', level: 1, band: '7-9' });
    expect(initialChoices([], undefined)).toMatchObject({ game: 'rhythmContinue', band: '7-9' });
  });
});
