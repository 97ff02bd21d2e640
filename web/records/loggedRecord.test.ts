import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { readLoggedRecord } from './loggedRecord';

type PageArgs = { beforeByte: number | null; limit: number; participantId?: string; id?: string; afterByte?: number };

// A log of records an hour apart, oldest first; a record's "byte" is its index.
const log = Array.from({ length: 6 }, (_, i) => ({
  id: `s-${i + 1}`,
  participantId: i % 2 === 0 ? 'p1' : 'p2',
  task: 'rhythm',
  startedAt: new Date(Date.UTC(2026, 0, 1, i)).toISOString(),
}));

function logHost(locate: { current: boolean; fromByte?: number }): FakeHost {
  return installFakeHost({
    locate_training_since: () => ({ ...locate, logBytes: log.length }),
    read_training_sessions: (args) => {
      const { beforeByte, limit, participantId, id, afterByte = 0 } = args as PageArgs;
      const sessions = [];
      let cursor = beforeByte ?? log.length;
      while (cursor > afterByte && sessions.length < limit) {
        cursor -= 1;
        const record = log[cursor];
        if ((!participantId || record.participantId === participantId) && (!id || record.id === id)) sessions.push(record);
      }
      return { sessions, nextBefore: cursor > afterByte ? cursor : null };
    },
  });
}

describe('readLoggedRecord', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  it.each([
    { name: 'from where records of its start begin', round: log[2], locate: { current: true, fromByte: 2 }, found: 's-3', lowest: 2 },
    { name: 'through the whole log when the summary cannot say', round: log[2], locate: { current: false }, found: 's-3', lowest: 0 },
    { name: 'through the whole log for a start that does not parse', round: { ...log[0], startedAt: 'soon' }, locate: { current: true, fromByte: 5 }, found: 's-1', lowest: 0 },
    { name: 'nothing for a round the log does not hold', round: { ...log[2], id: 's-9' }, locate: { current: true, fromByte: 2 }, found: undefined, lowest: 2 },
  ])('reads the round $name', async ({ round, locate, found, lowest }) => {
    host = logHost(locate);
    const record = await readLoggedRecord('acc', round);
    expect(record?.id).toBe(found);
    const pages = host.callsOf('read_training_sessions').map((call) => call.args as PageArgs);
    expect(pages.every((page) => page.participantId === round.participantId && page.id === round.id && (page.afterByte ?? 0) === lowest)).toBe(true);
  });
});
