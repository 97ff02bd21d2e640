import { installFakeHost, type FakeHost } from './testing/fakeHost';
import { NEWEST_PAGE_RECORDS, readNewestRecords } from './trainingSessionPages';

type PageArgs = { accountId: string; beforeByte: number | null; limit: number; participantId?: string; task?: string };

// A log of `count` records, oldest first; a record's "byte" is its index, and
// the host answers as the real one: matching records from the end, newest first.
function logHost(count: number, participantOf: (i: number) => string = () => 'p1'): FakeHost {
  const log = Array.from({ length: count }, (_, i) => ({ id: `s-${i + 1}`, participantId: participantOf(i), task: i % 3 === 0 ? 'rhythmColor' : 'rhythm' }));
  return installFakeHost({
    read_training_sessions: (args) => {
      const { beforeByte, limit, participantId, task } = args as PageArgs;
      const sessions = [];
      let cursor = beforeByte ?? log.length;
      while (cursor > 0 && sessions.length < limit) {
        cursor -= 1;
        const record = log[cursor];
        if ((!participantId || record.participantId === participantId) && (!task || record.task === task)) sessions.push(record);
      }
      return { sessions, nextBefore: cursor > 0 ? cursor : null };
    },
  });
}

const ids = (records: Record<string, unknown>[]) => records.map((r) => r.id);
const range = (from: number, to: number) => Array.from({ length: from - to + 1 }, (_, i) => `s-${from - i}`);

describe('readNewestRecords', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  it.each([
    ['an empty log', 0, 5, [], null],
    ['a log shorter than asked', 3, 5, range(3, 1), null],
    ['exactly the records asked', 5, 5, range(5, 1), null],
    ['a page of a longer log', 10, 4, range(10, 7), 6],
    ['more than one host answer', NEWEST_PAGE_RECORDS * 2 + 5, NEWEST_PAGE_RECORDS + 1, range(NEWEST_PAGE_RECORDS * 2 + 5, NEWEST_PAGE_RECORDS + 5), NEWEST_PAGE_RECORDS + 4],
  ])('reads %s newest first and says where to go on', async (_label, count, asked, expected, before) => {
    host = logHost(count);
    const read = await readNewestRecords('acc', { participantId: 'p1' }, asked);
    expect(ids(read.sessions)).toEqual(expected);
    expect(read.before).toBe(before);
    for (const call of host.callsOf('read_training_sessions')) expect((call.args as PageArgs).limit).toBeLessThanOrEqual(NEWEST_PAGE_RECORDS);
  });

  it('goes on from where the previous page ended, without repeats or gaps', async () => {
    host = logHost(9);
    const first = await readNewestRecords('acc', {}, 4);
    const second = await readNewestRecords('acc', {}, 4, undefined, first.before);
    const third = await readNewestRecords('acc', {}, 4, undefined, second.before);
    expect([...ids(first.sessions), ...ids(second.sessions), ...ids(third.sessions)]).toEqual(range(9, 1));
    expect(third.before).toBeNull();
  });

  it('keeps reading past records it leaves out, and sends the query to the host', async () => {
    host = logHost(12, (i) => (i % 2 === 0 ? 'p1' : 'p2'));
    const read = await readNewestRecords('acc', { participantId: 'p2' }, 3, (r) => r.task !== 'rhythmColor');
    expect(ids(read.sessions)).toEqual(['s-12', 's-8', 's-6']);
    expect(host.callsOf('read_training_sessions')[0].args).toMatchObject({ accountId: 'acc', participantId: 'p2', beforeByte: null, limit: 3 });
  });
});
