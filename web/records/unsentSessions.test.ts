import { participant, session } from '../sync/testing/fixtures';
import { emptyTrainingData, type SessionRecord } from './trainingTypes';
import { mergeUnsent, unsentOfData, type AccountUnsent } from './unsentSessions';

const at = (minute: number) => new Date(Date.UTC(2025, 0, 1, 0, minute)).toISOString();
const round = (id: string, minute: number, participantId = 'p-1') => session(id, { participantId, startedAt: at(minute), endedAt: at(minute) });

function account(sessions: SessionRecord[], whole = true, people = [participant()]): AccountUnsent {
  return unsentOfData({ ...emptyTrainingData(), participants: people, sessions }, whole, (s) => s.id !== 'sent');
}

async function batches(accounts: AccountUnsent[], participantId: string, size: number): Promise<string[][]> {
  const out: string[][] = [];
  for await (const batch of mergeUnsent(accounts).batchesOf(participantId, size)) out.push(batch.map((s) => s.id));
  return out;
}

describe('mergeUnsent', () => {
  it.each([
    { name: 'one account in stored order', accounts: [[round('b', 2), round('a', 1)]], expected: [['b', 'a']] },
    { name: 'out of time order', accounts: [[round('a', 1), round('c', 3), round('b', 2)]], expected: [['c', 'b'], ['a']] },
    { name: 'over accounts, newest first', accounts: [[round('a', 1), round('c', 3)], [round('b', 2), round('d', 4)]], expected: [['d', 'c'], ['b', 'a']] },
    { name: 'equal times keep the accounts order', accounts: [[round('x', 1)], [round('y', 1)], [round('z', 1)]], expected: [['x', 'y'], ['z']] },
    { name: 'without sent or other participants', accounts: [[round('sent', 5), round('o', 4, 'p-2'), round('a', 1)]], expected: [['a']] },
  ])('gives a participant its sessions $name, a batch at a time', async ({ accounts, expected }) => {
    const parts = accounts.map((sessions) => account(sessions));
    expect(await batches(parts, 'p-1', 2)).toEqual(expected);
    expect(mergeUnsent(parts).countOf('p-1')).toBe(expected.flat().length);
  });

  it('names every stored id only when every account was read whole', () => {
    const read = account([round('a', 1), round('sent', 2)]);
    expect(mergeUnsent([read, account([round('b', 3)])]).storedIds).toEqual(new Set(['a', 'sent', 'b']));
    expect(mergeUnsent([read, account([round('b', 3)], false)]).storedIds).toBeUndefined();
  });

  it('reads each batch only when asked, and leaves out what cannot be read', async () => {
    const read = vi.fn(async (_participantId: string, entries: { id: string }[]) => entries.filter((e) => e.id !== 'b').map((e) => round(e.id, 0)));
    const paged: AccountUnsent = { ...account([round('c', 3), round('b', 2), round('a', 1)]), read };
    const merged = mergeUnsent([paged]);
    const batchesOfOne = merged.batchesOf('p-1', 1);
    expect((await batchesOfOne.next()).value?.map((s: SessionRecord) => s.id)).toEqual(['c']);
    expect(read).toHaveBeenCalledTimes(1);
    expect((await batchesOfOne.next()).value?.map((s: SessionRecord) => s.id)).toEqual(['a']);
    expect(read).toHaveBeenCalledTimes(3);
  });
});
