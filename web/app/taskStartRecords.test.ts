import type { FakeHost } from '../host/testing/fakeHost';
import { FakeStorage } from '../host/testing/fakeStorage';
import { assessmentProtocolVersion } from '../records/assessmentRecords';
import { recoveryCacheKey } from '../records/recoveryCache';
import { logsHost, type Logs, type PageArgs, type SummaryLevels } from '../records/testing/logsHost';
import { daysBefore } from '../records/testing/localTime';
import { record, trialsAt } from '../records/testing/testRecords';
import { normalizeTrainingData, sortNewestFirst } from '../records/trainingDataShape';
import type { SessionRecord } from '../records/trainingTypes';
import { levelProgress } from './levels';
import { participantRhythmSessions } from './rootData';
import { taskStart } from './roundSettings';
import { loadTaskStartRecords } from './taskStartRecords';

// Wednesday 16 December 2026, noon local time.
const now = new Date(2026, 11, 16, 12);
const hour = 3_600_000;

const at = (daysAgo: number, h?: number) => daysBefore(now, daysAgo, h);

/** The instant written in another zone, as a record from another clock might hold it. */
function inZone(ms: number, offsetMinutes: number): string {
  const wall = new Date(ms + offsetMinutes * 60_000).toISOString().slice(0, 23);
  const size = Math.abs(offsetMinutes);
  const hhmm = `${String(Math.floor(size / 60)).padStart(2, '0')}:${String(size % 60).padStart(2, '0')}`;
  return `${wall}${offsetMinutes < 0 ? '-' : '+'}${hhmm}`;
}

const round = (startedAt: string | undefined, accuracy = 80, fields: Partial<SessionRecord> = {}): SessionRecord =>
  record({ task: 'rhythmDrum', startedAt, trials: trialsAt(accuracy, 10), ...fields });
const levelRound = (daysAgo: number, rhythmLevel: number, accuracy: number) => round(at(daysAgo), accuracy, { rhythmLevel });

/** Free rounds of other games and of other participants, one a day for `days` days up to `ago` days ago. */
const noise = (days: number, ago = 0) =>
  Array.from({ length: days }, (_, i) =>
    i % 2 === 0
      ? record({ task: 'rhythm', startedAt: at(ago + days - i), trials: trialsAt(50, 10) })
      : round(at(ago + days - i), 20, { participantId: 'p2' }),
  );

interface Case {
  name: string;
  /** Each account's log, oldest first. */
  logs: Logs;
  merged?: boolean;
}

const edge = now.getTime() - 7 * 24 * hour;

const cases: Case[] = [
  { name: 'an empty account', logs: { a: [] } },
  { name: 'a participant without any round, among others’ rounds', logs: { a: noise(300).map((r) => ({ ...r, participantId: 'p2' })) } },
  { name: 'one free round yesterday', logs: { a: [round(at(1), 92)] } },
  { name: 'the last free rounds a year ago, other rounds since', logs: { a: [round(at(400), 90), round(at(380), 95), ...noise(300)] } },
  { name: 'two recent rounds over 85%', logs: { a: [round(at(30), 40), round(at(2), 90), round(at(1), 88)] } },
  { name: 'a recent round under 60%', logs: { a: [round(at(30), 95), round(at(20), 95), round(at(1), 50)] } },
  {
    name: 'newest rounds ended early, assessments and level rounds are passed over',
    logs: {
      a: [
        round(at(60), 95),
        round(at(50), 95),
        round(at(3), 30, { endedEarly: true }),
        round(at(2), 30, { task: 'rhythm', protocolVersion: assessmentProtocolVersion }),
        levelRound(1, 4, 30),
      ],
    },
  },
  {
    name: 'a round written in a far zone, older than rounds past the window’s edge, whose text sorts above them',
    logs: {
      a: [
        round(inZone(edge - hour, 14 * 60), 95, { bpm: 84 }),
        round(inZone(edge + 2 * hour, 0), 40, { bpm: 66 }),
        round(inZone(edge + 3 * hour, 0), 40, { bpm: 72 }),
      ],
    },
  },
  {
    name: 'records whose start does not parse',
    logs: { a: [round(at(40), 90), round(at(30), 90), round('not a time', 50, { bpm: 90 }), round(undefined, 50)] },
  },
  { name: 'a log out of start order', logs: { a: [round(at(1), 95, { bpm: 72 }), round(at(20), 40), round(at(10), 95, { bpm: 66 })] } },
  {
    name: 'an administrator seeing the participant’s rounds in two accounts',
    merged: true,
    logs: { a: [round(at(20), 90, { bpm: 66 }), ...noise(10)], b: [round(at(30), 40), round(at(5), 90, { bpm: 72 })] },
  },
  {
    name: 'level rounds from years back to today',
    logs: { a: [levelRound(900, 1, 95), levelRound(800, 2, 80), levelRound(700, 3, 65), ...noise(100), levelRound(0, 4, 20), round(at(1), 90)] },
  },
  { name: '3,000 rounds, two free rounds this week', logs: { a: [...noise(3000), round(at(2), 90), round(at(1), 92)] } },
];

/** The participant's beat-game records as the whole history gives them to the root. */
function wholeHistory(logs: Logs, merged: boolean): SessionRecord[] {
  const all = Object.entries(logs).flatMap(([id, log]) => normalizeTrainingData({ sessions: [...log].reverse() }, id).sessions);
  return participantRhythmSessions(merged ? sortNewestFirst(all, 'startedAt') : all, 'p1');
}

/** The level map's stars the host's summary gives of a log (its own tests hold them to the page's). */
const summaryLevels = (log: Logs[string]): SummaryLevels => {
  const own = participantRhythmSessions(normalizeTrainingData({ sessions: log }, 'any').sessions, 'p1');
  return { p1: { rhythmDrum: levelProgress(own, 'rhythmDrum').stars } };
};

describe('loadTaskStartRecords', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  const load = (logs: Logs, merged = false, storage = new FakeStorage()) =>
    loadTaskStartRecords({ accountIds: Object.keys(logs), merged, participantId: 'p1', task: 'rhythmDrum', storage, now });

  it.each(cases)('starts the game and shows its levels as the whole history does: $name', async ({ logs, merged = false }) => {
    host = logsHost(logs, [], summaryLevels);
    const read = await load(logs, merged);
    expect(read).toBeDefined();
    if (!read) return;
    const whole = wholeHistory(logs, merged);
    for (const smart of [true, false]) {
      expect(taskStart(read.freeRounds, 'rhythmDrum', 60, smart)).toEqual(taskStart(whole, 'rhythmDrum', 60, smart));
    }
    expect(read.levels).toEqual(levelProgress(whole, 'rhythmDrum'));
  });

  it.each([
    ['who trained this week', { a: [...noise(3000), round(at(2), 90), round(at(1), 92)] }],
    ['who last trained a year ago', { a: [...noise(3000, 400), round(at(402), 90), round(at(401), 92)] }],
  ])('reads only the end of a long log for the start of a participant %s, and only their records', async (_label, logs) => {
    host = logsHost(logs);
    await load(logs);
    const pages = host.argsOf('read_training_sessions') as PageArgs[];
    for (const page of pages) expect(page).toMatchObject({ participantId: 'p1' });
    expect(pages.filter((p) => p.levelRounds)).toEqual([]);
    const startPages = pages.filter((p) => p.afterByte !== undefined);
    expect(startPages.length).toBeGreaterThan(0);
    // A window of a week or so back from the last round, not from today.
    expect(Math.min(...startPages.map((p) => p.afterByte ?? 0))).toBeGreaterThan(logs.a.length - 15);
  });

  it('leaves the start to the whole history while a summary is being rebuilt', async () => {
    const logs = { a: [round(at(1))], b: [round(at(2))] };
    host = logsHost(logs, ['b']);
    expect(await load(logs, true)).toBeUndefined();
  });

  const logged = [round(at(400), 90, { id: 'old' }), round(at(2), 90, { id: 'recent' }), round(at(1), 90, { id: 'newest' })];
  it.each<[string, SessionRecord[], boolean]>([
    ['a cached round of the game the files lack', [round(at(0), 40, { id: 'only-cached' })], true],
    ['an old cached level round the files lack, whose stars the level map shows', [levelRound(500, 5, 95)], false],
    ['the game’s cached rounds the files hold, old ones too', logged, false],
    ['cached rounds of others and of other games the files lack', [round(at(0), 40, { participantId: 'p2' }), record({ task: 'rhythm', startedAt: at(0) })], false],
  ])('with %s in browser storage', async (_label, cached, wholeNeeded) => {
    const logs = { a: logged };
    const storage = new FakeStorage();
    storage.setItem(recoveryCacheKey('a'), JSON.stringify({ participants: [], sessions: [...cached, ...[...logged].reverse()] }));
    host = logsHost(logs, [], summaryLevels);
    const read = await load(logs, false, storage);
    expect(read === undefined).toBe(wholeNeeded);
    if (read) expect(read.levels).toEqual(levelProgress(wholeHistory({ a: [...logged, ...cached] }, false), 'rhythmDrum'));
  });
});
