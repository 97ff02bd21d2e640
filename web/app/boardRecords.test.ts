import type { FakeHost } from '../host/testing/fakeHost';
import { FakeStorage } from '../host/testing/fakeStorage';
import { recoveryCacheKey } from '../records/recoveryCache';
import { logsHost, type Logs, type PageArgs } from '../records/testing/logsHost';
import { daysBefore } from '../records/testing/localTime';
import { record, trialsAt } from '../records/testing/testRecords';
import { normalizeTrainingData, sortNewestFirst } from '../records/trainingDataShape';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import { loadBoardRecords } from './boardRecords';
import { isRhythmTaskOrLegacy } from './gameRegistry';
import { ageBands, boardsSince, computeBoard, entrantsOf, initialChoices, type BoardId } from './leaderboard';
import { levelOf } from './levels';

// Wednesday 16 December 2026, noon local time.
const now = new Date(2026, 11, 16, 12);

const at = (daysAgo: number, hour?: number, minute?: number) => daysBefore(now, daysAgo, hour, minute);

/** The instant written in another zone, as a record from another clock might hold it. */
function inZone(ms: number, offsetMinutes: number): string {
  const wall = new Date(ms + offsetMinutes * 60_000).toISOString().slice(0, 23);
  const size = Math.abs(offsetMinutes);
  const hhmm = `${String(Math.floor(size / 60)).padStart(2, '0')}:${String(size % 60).padStart(2, '0')}`;
  return `${wall}${offsetMinutes < 0 ? '-' : '+'}${hhmm}`;
}

const hour = 3_600_000;
const since = boardsSince(now);

const round = (daysAgo: number, fields: Partial<SessionRecord> = {}, accuracy = 80): SessionRecord =>
  record({ startedAt: at(daysAgo), trials: trialsAt(accuracy, 10), ...fields });

const participants: Participant[] = [
  { id: 'p1', name: '小明', birthDate: '2018-05-01' },
  { id: 'p2', name: '王芳', birthDate: '1990-02-03' },
  { id: 'p3', name: '李雷' },
  { id: 'p4', name: '韩梅', birthDate: '2017-01-01', archived: true },
] as Participant[];

/** The beat-game records of the whole history, as the training-data store and the root give them. */
function wholeHistory(logs: Logs, accountIds: string[], merged: boolean): SessionRecord[] {
  const each = accountIds.map((id) => normalizeTrainingData({ sessions: [...(logs[id] ?? [])].reverse() }, id).sessions);
  const all = merged ? sortNewestFirst(each.flat(), 'startedAt') : each.flat();
  return all.filter((s) => isRhythmTaskOrLegacy(s.task));
}

/** Every board with every choice that can show something of these records. */
function everyBoard(records: readonly SessionRecord[]): Array<{ board: BoardId; game: string; level: number; band?: string }> {
  const settings = new Set(records.filter((r) => levelOf(r) !== undefined).map((r) => `${r.task}|${r.rhythmLevel}`));
  settings.add('rhythmContinue|1');
  const out: Array<{ board: BoardId; game: string; level: number; band?: string }> = [
    { board: 'progress', game: 'rhythmContinue', level: 1 },
    { board: 'streak', game: 'rhythmContinue', level: 1 },
  ];
  for (const setting of settings) {
    const [game, level] = setting.split('|');
    out.push({ board: 'all', game, level: Number(level) });
    for (const band of ageBands) out.push({ board: 'age', game, level: Number(level), band: band.id });
  }
  return out;
}

/** A small generator, so a long history is the same on every run. */
function seeded(seed: number): () => number {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

const games = ['rhythm', 'rhythmContinue', 'rhythmDrum', 'rhythmFruit', 'rhythmColor', 'rhythmDrive', 'rhythmSoccer'];

function longHistory(count: number): SessionRecord[] {
  const random = seeded(7);
  const rounds = Array.from({ length: count }, (_, i) => {
    const daysAgo = Math.floor(((count - i) / count) * 280);
    const level = random() < 0.6 ? 1 + Math.floor(random() * 10) : undefined;
    return record({
      participantId: ['p1', 'p2', 'p3', 'p4'][Math.floor(random() * 4)],
      task: games[Math.floor(random() * games.length)],
      startedAt: at(daysAgo, 8 + Math.floor(random() * 12), Math.floor(random() * 60)),
      trials: trialsAt(Math.round(random() * 100), 7),
      bpm: 50 + Math.floor(random() * 4) * 10,
      ...(level === undefined ? {} : { rhythmLevel: level }),
      ...(random() < 0.05 ? { endedEarly: true } : {}),
    });
  });
  // A clock put right now and then: some rounds are logged after later ones.
  for (let i = 10; i < rounds.length; i += 37) [rounds[i], rounds[i - 3]] = [rounds[i - 3], rounds[i]];
  return rounds;
}

const dailyRounds = (days: number, fields: Partial<SessionRecord>) =>
  Array.from({ length: days }, (_, i) => round(days - 1 - i, fields));

interface Case {
  name: string;
  logs: Logs;
  admin?: boolean;
  selectedId?: string;
}

const cases: Case[] = [
  { name: 'an empty account', logs: { a: [] } },
  { name: 'one round', logs: { a: [round(0, { rhythmLevel: 3, task: 'rhythmDrum' })] } },
  {
    name: 'mixed tasks and levels over this week and the last',
    logs: {
      a: [
        round(9, { task: 'rhythmDrum', rhythmLevel: 2 }, 60),
        round(8, { task: 'rhythmDrum', rhythmLevel: 2, participantId: 'p2' }, 70),
        round(8, { task: 'rhythm', bpm: 72, startLevel: 3 }, 50),
        round(7, { task: 'rhythmColor', rhythmLevel: 4 }, 90),
        round(6, { task: 'rhythm', protocolVersion: 'rhythm-assessment-v1' }, 40),
        round(2, { task: 'rhythmDrum', rhythmLevel: 2 }, 90),
        round(2, { task: 'rhythmDrive' }, 100),
        round(1, { task: 'neckTraining', participantId: 'p2' }, 100),
        round(1, { task: 'rhythm', bpm: 72, startLevel: 3 }, 75),
        round(0, { task: 'rhythmDrum', rhythmLevel: 2, participantId: 'p2' }, 85),
        round(0, { task: 'rhythmColor', rhythmLevel: 5, participantId: 'p3' }, 95),
        round(0, { recordKind: 'quickExperience', participantId: 'p2', rhythmLevel: 9 }, 100),
      ],
    },
  },
  {
    name: 'a log out of start order',
    logs: {
      a: [
        round(1, { rhythmLevel: 2 }, 70),
        round(20, { rhythmLevel: 6 }, 99),
        round(0, { rhythmLevel: 2, participantId: 'p2' }, 70),
        round(9, { rhythmLevel: 2 }, 50),
        round(3, { rhythmLevel: 2, participantId: 'p2' }, 30),
        round(30, { rhythmLevel: 7 }, 99),
      ],
    },
  },
  {
    name: 'rounds ended early',
    logs: {
      a: [
        round(8, { rhythmLevel: 1 }, 50),
        round(1, { rhythmLevel: 1, endedEarly: true }, 100),
        round(0, { rhythmLevel: 1, endedEarly: true, participantId: 'p2' }, 100),
        round(0, { rhythmLevel: 8, endedEarly: true }, 20),
      ],
    },
  },
  {
    name: 'legacy records without a start or with an odd one',
    logs: {
      a: [
        round(40, { rhythmLevel: 2 }),
        { ...round(0, { rhythmLevel: 9 }), startedAt: undefined },
        round(2, { rhythmLevel: 3 }),
        { ...round(0, { rhythmLevel: 5 }), startedAt: 'not a time' },
        { ...round(0, { rhythmLevel: 4 }), startedAt: at(1).slice(0, 19) }, // local time, no zone
        { ...round(0, { rhythmLevel: 6 }), startedAt: Date.parse(at(0)) as unknown as string },
        round(1, { rhythmLevel: 3, participantId: 'p2' }),
      ],
    },
  },
  {
    name: 'an odd start that sorts first in the merged history',
    admin: true,
    logs: {
      a: [round(60, { rhythmLevel: 7 }), { ...round(0, { rhythmLevel: 1 }), startedAt: '1999-01-01 junk' }],
      b: [round(50, { rhythmLevel: 8 })],
    },
  },
  {
    // Sorted by their texts, the round from before last week comes first, then the one without a start.
    name: 'a start in another zone that sorts before one that does not parse',
    admin: true,
    logs: {
      a: [
        round(0, { rhythmLevel: 4, startedAt: inZone(since - 2 * hour, 14 * 60) }),
        round(0, { rhythmLevel: 5, startedAt: `${new Date(since - 4 * hour).toISOString().slice(0, 19)} junk` }),
        round(0, { rhythmLevel: 6, startedAt: inZone(since + 2 * hour, -12 * 60) }),
      ],
    },
  },
  { name: 'a check-in streak reaching far back', logs: { a: [...dailyRounds(200, { rhythmLevel: 2 }), round(0, { participantId: 'p2' })] } },
  { name: 'only old level rounds of the selected participant', logs: { a: [round(300, { rhythmLevel: 4, task: 'rhythmFruit' }), round(1, {}), round(0, { participantId: 'p2', rhythmLevel: 2 })] } },
  { name: '2,000 sessions over many weeks', logs: { a: longHistory(2000) } },
  { name: 'a participant who never played a level round, among others who did', logs: { a: [...dailyRounds(90, { participantId: 'p2', rhythmLevel: 3 }), ...dailyRounds(20, {})] } },
  {
    name: 'an administrator seeing two accounts',
    admin: true,
    selectedId: 'p2',
    logs: {
      a: [...longHistory(300), ...dailyRounds(30, { participantId: 'p2', rhythmLevel: 3 })],
      b: [round(100, { participantId: 'p2', rhythmLevel: 9 }), round(2, { participantId: 'p3', rhythmLevel: 3 }), round(0, { participantId: 'p2' })],
    },
  },
];

describe('loadBoardRecords', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  const load = (c: Case, storage = new FakeStorage()) =>
    loadBoardRecords({ accountIds: Object.keys(c.logs), merged: c.admin === true, selectedId: c.selectedId ?? 'p1', storage, now });

  it.each(cases)('gives every board and the initial choices of the whole history: $name', async (c) => {
    host = logsHost(c.logs);
    const read = await load(c);
    expect(read).toBeDefined();
    const whole = wholeHistory(c.logs, Object.keys(c.logs), c.admin === true);
    const entrants = entrantsOf(participants, now);
    const me = entrants.find((e) => e.id === (c.selectedId ?? 'p1'));
    expect(initialChoices(read?.choiceSessions ?? [], me)).toEqual(initialChoices(whole, me));
    for (const choice of everyBoard(whole)) {
      const options = { ...choice, now };
      expect(computeBoard(choice.board, read?.sessions ?? [], entrants, options), JSON.stringify(choice)).toEqual(
        computeBoard(choice.board, whole, entrants, options),
      );
    }
  });

  it('reads the last weeks of a long history, not all of it', async () => {
    const logs = { a: longHistory(2000) };
    host = logsHost(logs);
    await load({ name: 'long', logs });
    const pages = host.argsOf('read_training_sessions') as PageArgs[];
    // 100 records a page: the whole log would take 20 pages for the boards alone.
    expect(pages.length).toBeLessThan(10);
    // The initial choices' read, however far back it goes, brings only the participant's level rounds.
    for (const page of pages.filter((p) => p.participantId !== undefined)) expect(page).toMatchObject({ participantId: 'p1', levelRounds: true });
  });

  it('looks for no level round of a participant the summaries say never played one', async () => {
    const logs = { a: [...dailyRounds(300, { participantId: 'p2', rhythmLevel: 3 }), ...dailyRounds(20, {})], b: [round(3, { participantId: 'p3', rhythmLevel: 1 })] };
    host = logsHost(logs);
    const read = await load({ name: 'no levels', logs, admin: true });
    expect(read?.choiceSessions).toEqual([]);
    expect((host.argsOf('read_training_sessions') as PageArgs[]).filter((p) => p.levelRounds)).toEqual([]);
  });

  it('leaves the boards to the whole history while a summary is being rebuilt', async () => {
    const logs = { a: [round(0)], b: [round(1)] };
    host = logsHost(logs, ['b']);
    expect(await load({ name: 'stale', logs, admin: true })).toBeUndefined();
  });

  it.each([
    ['a cached round the files lack', [round(0, { id: 'only-cached' })], true],
    ['a cached round without a start the files lack', [{ ...round(0), id: 'odd', startedAt: undefined }], true],
    ['cached rounds the files hold, old ones too', 'mirror', false],
  ] as const)('with %s in browser storage', async (_label, cached, wholeNeeded) => {
    const logs = { a: [round(400, { id: 'old', rhythmLevel: 2 }), round(2, { id: 'recent', rhythmLevel: 2 })] };
    const storage = new FakeStorage();
    const sessions = cached === 'mirror' ? [...logs.a].reverse() : [...cached, ...[...logs.a].reverse()];
    storage.setItem(recoveryCacheKey('a'), JSON.stringify({ participants, sessions }));
    host = logsHost(logs);
    const read = await load({ name: 'cached', logs }, storage);
    expect(read === undefined).toBe(wholeNeeded);
  });
});
