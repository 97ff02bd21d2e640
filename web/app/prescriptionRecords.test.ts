import type { FakeHost } from '../host/testing/fakeHost';
import { FakeStorage } from '../host/testing/fakeStorage';
import { assessmentProtocolVersion } from '../records/assessmentRecords';
import { recoveryCacheKey } from '../records/recoveryCache';
import { logsHost, type Logs, type PageArgs } from '../records/testing/logsHost';
import { daysBefore } from '../records/testing/localTime';
import { record, trialsAt } from '../records/testing/testRecords';
import { normalizeTrainingData } from '../records/trainingDataShape';
import type { SessionRecord } from '../records/trainingTypes';
import { loadPrescriptionRecords } from './prescriptionRecords';
import { prescriptionDoneToday, type Prescription } from './prescriptions';
import { participantRhythmSessions } from './rootData';

// Wednesday 16 December 2026, noon local time.
const now = new Date(2026, 11, 16, 12);

const at = (daysAgo: number, hour?: number, minute?: number) => daysBefore(now, daysAgo, hour, minute);

const round = (task: string, startedAt: string | undefined, fields: Partial<SessionRecord> = {}): SessionRecord =>
  record({ task, startedAt, trials: trialsAt(80, 10), ...fields });

const prescription = (createdAt: string): Prescription => ({
  participantId: 'p1',
  type: 'rush',
  createdAt,
  items: ['rhythm', 'rhythmDrum', 'rhythmFruit'].map((task) => ({ task, bpm: 66, level: 2, seconds: 60, why: '' })),
});

/** Rounds of every item, one a day, for `days` days before today. */
const olderDays = (days: number) =>
  Array.from({ length: days }, (_, i) => round(['rhythm', 'rhythmDrum', 'rhythmFruit', 'rhythmSoccer'][i % 4], at(days - i, 9 + (i % 10))));

interface Case {
  name: string;
  logs: Logs;
  createdAt?: string;
  /** What the box shows: the same as the whole history gives. */
  done: boolean[];
}

const cases: Case[] = [
  { name: 'an empty account', logs: { a: [] }, done: [false, false, false] },
  { name: 'rounds of every item, none today', logs: { a: olderDays(40) }, done: [false, false, false] },
  {
    name: 'rounds since midnight count, the one just before does not',
    logs: { a: [...olderDays(10), round('rhythmFruit', at(1, 23, 59)), round('rhythm', at(0, 0, 0)), round('rhythmDrum', at(0, 8))] },
    done: [true, true, false],
  },
  {
    name: 'a prescription made today counts only rounds after it',
    createdAt: at(0, 10),
    logs: { a: [round('rhythm', at(0, 9, 59)), round('rhythmDrum', at(0, 10)), round('rhythmFruit', at(0, 11))] },
    done: [false, true, true],
  },
  {
    name: 'a prescription made at an unreadable time counts from midnight',
    createdAt: 'not a time',
    logs: { a: [round('rhythm', at(1, 22)), round('rhythmDrum', at(0, 1))] },
    done: [false, true, false],
  },
  {
    name: 'rounds of other participants, assessments and other games',
    logs: {
      a: [
        round('rhythm', at(0, 8), { participantId: 'p2' }),
        round('rhythm', at(0, 9), { protocolVersion: assessmentProtocolVersion }),
        round('neckTraining', at(0, 9)),
        round('rhythmDrum', at(0, 10), { participantId: 'p3' }),
      ],
    },
    done: [false, false, false],
  },
  {
    name: 'records whose start does not parse',
    logs: {
      a: [
        ...olderDays(5),
        round('rhythm', 'not a time'),
        round('rhythmDrum', undefined),
        round('rhythmFruit', '2026-12-16T09:00:00'), // local time, no zone: the host cannot place it
      ],
    },
    done: [false, false, true],
  },
  {
    name: 'a log out of start order',
    logs: { a: [round('rhythmDrum', at(0, 9)), round('rhythm', at(3)), round('rhythm', at(2)), round('rhythmFruit', at(1))] },
    done: [false, true, false],
  },
  {
    name: 'an administrator seeing the participant’s rounds in two accounts',
    logs: {
      a: [...olderDays(20), round('rhythm', at(0, 8))],
      b: [round('rhythmFruit', at(0, 9)), round('rhythmDrum', at(0, 10), { participantId: 'p2' })],
    },
    done: [true, false, true],
  },
  { name: '3,000 rounds ending today', logs: { a: [...olderDays(3000), round('rhythmFruit', at(0, 7))] }, done: [false, false, true] },
];

/** The participant's beat-game records as the whole history gives them to home. */
function wholeHistory(logs: Logs): SessionRecord[] {
  const all = Object.entries(logs).flatMap(([id, log]) => normalizeTrainingData({ sessions: [...log].reverse() }, id).sessions);
  return participantRhythmSessions(all, 'p1');
}

describe('loadPrescriptionRecords', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  const load = (logs: Logs, createdAt = at(3), storage = new FakeStorage()) =>
    loadPrescriptionRecords({ accountIds: Object.keys(logs), prescription: prescription(createdAt), storage, now });

  it.each(cases)('gives the box the figures of the whole history: $name', async ({ logs, createdAt, done }) => {
    host = logsHost(logs);
    const read = await load(logs, createdAt);
    expect(read).toBeDefined();
    const rx = prescription(createdAt ?? at(3));
    expect(prescriptionDoneToday(rx, read ?? [], now)).toEqual(done);
    expect(prescriptionDoneToday(rx, wholeHistory(logs), now)).toEqual(done);
  });

  it('reads only the end of a long log, and only the participant’s records', async () => {
    const logs = { a: [...olderDays(3000), round('rhythm', at(0, 7))] };
    host = logsHost(logs);
    await load(logs);
    const pages = host.argsOf('read_training_sessions') as PageArgs[];
    expect(pages.length).toBeGreaterThan(0);
    for (const page of pages) expect(page).toMatchObject({ participantId: 'p1' });
    expect(Math.min(...pages.map((p) => p.afterByte ?? 0))).toBeGreaterThan(2900);
  });

  it('leaves the box to the whole history while a summary is being rebuilt', async () => {
    const logs = { a: [round('rhythm', at(0))], b: [round('rhythm', at(0))] };
    host = logsHost(logs, ['b']);
    expect(await load(logs)).toBeUndefined();
  });

  it('fails as the host does', async () => {
    const logs = { a: [round('rhythm', at(0))] };
    host = logsHost(logs);
    host.handle('read_training_sessions', () => {
      throw new Error('读取失败');
    });
    await expect(load(logs)).rejects.toThrow('读取失败');
  });

  const logged = [round('rhythmFruit', at(400), { id: 'old' }), round('rhythm', at(0, 8), { id: 'today' })];
  it.each<[string, SessionRecord[], boolean]>([
    ['a cached round of the participant the files lack', [round('rhythmDrum', at(0, 9), { id: 'only-cached' })], true],
    ['a cached round without a start the files lack', [round('rhythmDrum', undefined, { id: 'odd' })], true],
    ['an old cached round the files lack', [round('rhythmDrum', at(30), { id: 'old-cached' })], true],
    ['the participant’s cached rounds the files hold, old ones too', logged, false],
    ['cached rounds of others and of other games the files lack', [round('rhythm', at(0), { participantId: 'p2' }), round('neckTraining', at(0))], false],
  ])('with %s in browser storage', async (_label, cached, wholeNeeded) => {
    const logs = { a: logged };
    const storage = new FakeStorage();
    storage.setItem(recoveryCacheKey('a'), JSON.stringify({ participants: [], sessions: [...cached, ...[...logged].reverse()] }));
    host = logsHost(logs);
    const read = await load(logs, at(3), storage);
    expect(read === undefined).toBe(wholeNeeded);
    if (read) expect(prescriptionDoneToday(prescription(at(3)), read, now)).toEqual([true, false, false]);
  });
});
