import type { StoredSummary } from './hostShapes';
import { readSettledSummary } from './trainingSummary';

const current: StoredSummary = { current: true, figures: {}, meta: { participants: [] } };
const rebuilding = (ended: number): StoredSummary => ({ current: false, rebuilding: true, rebuildsEnded: ended });

describe('readSettledSummary', () => {
  it.each<[string, StoredSummary[], StoredSummary, number]>([
    ['answers a current summary at once', [current], current, 1],
    ['answers at once when no rebuild runs', [{ current: false, rebuilding: false, rebuildsEnded: 0 }], { current: false, rebuilding: false, rebuildsEnded: 0 }, 1],
    ['answers at once a host that says nothing of rebuilds', [{ current: false }], { current: false }, 1],
    ['waits for the rebuild running to make it current', [rebuilding(0), rebuilding(0), rebuilding(0), current], current, 4],
    ['stops once that rebuild ended and left it not current', [rebuilding(2), rebuilding(2), rebuilding(3), current], rebuilding(3), 3],
    ['stops when a later answer says nothing of rebuilds', [rebuilding(0), { current: false }], { current: false }, 2],
  ])('%s', async (_name, answers, settled, reads) => {
    const read = vi.fn(async () => answers[read.mock.calls.length - 1]);
    const pause = vi.fn(async () => undefined);
    expect(await readSettledSummary('a', read, pause)).toEqual(settled);
    expect(read).toHaveBeenCalledTimes(reads);
    expect(read).toHaveBeenCalledWith('a');
    expect(pause).toHaveBeenCalledTimes(reads - 1);
  });
});
