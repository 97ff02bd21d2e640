import { describe, expect, it } from 'vitest';
import { markRoundRunning } from '../lib/roundActivity';
import { FakeTrainingFiles } from '../host/testing/fakeTrainingFiles';
import { record, trial } from '../records/testing/testRecords';
import type { SessionRecord } from '../records/trainingTypes';
import { historyFiguresOf } from './historyFigures';
import { recordsFigures } from './records';
import { keepRecordsTotals, loadRecordsTally, RECORDS_VERSION, type CheckpointDeps } from './recordsCheckpoint';
import { figuresOfTally } from './recordsTally';
import { FIGURES_VERSION, storedFiguresOf } from './storedFigures';

const now = new Date(Date.UTC(2025, 5, 20, 12));

function rounds(count: number, from = 0): SessionRecord[] {
  return Array.from({ length: count }, (_, i) => {
    const n = from + i;
    return record({
      participantId: n % 3 === 0 ? 'p2' : 'p1',
      task: n % 4 === 0 ? 'rhythmDrum' : 'rhythm',
      startedAt: new Date(Date.UTC(2025, 3, 1) + n * 9 * 3_600_000).toISOString(),
      trials: [trial((n % 9) * 3.5 - 12), trial(n % 5, n % 2 === 0), trial(-n % 7)],
    });
  });
}

/** An account whose digests cover its log, with the deps reading through the fake files. */
async function account(history: SessionRecord[]) {
  const files = new FakeTrainingFiles({ acc: { sessions: [...history].reverse(), meta: {} } });
  await files.writeDigests('acc', FIGURES_VERSION, history.length, history.map(storedFiguresOf));
  const froms: Array<number | undefined> = [];
  const written: unknown[] = [];
  const deps: CheckpointDeps = {
    readCheckpoint: (id, version) => files.readCheckpoint(id, version),
    writeCheckpoint: async (...args) => {
      const done = await files.writeCheckpoint(...args);
      written.push(args[2]);
      return done;
    },
    readDigests: async (id, version, from) => {
      froms.push(from);
      const { digests, to } = await files.readDigestsFrom(id, version, from);
      return digests && to !== undefined ? { digests, to } : null;
    },
  };
  const append = (r: SessionRecord) => files.appendSession('acc', r, { version: FIGURES_VERSION, value: storedFiguresOf(r) });
  const settled = () => new Promise((done) => setTimeout(done, 0));
  return { files, deps, froms, written, append, settled };
}

const wholeFigures = (history: SessionRecord[], participantId: string) =>
  recordsFigures(historyFiguresOf(history.filter((r) => r.participantId === participantId)), now);

/** Adds `count` rounds; p1's records view then reads only them and shows what the whole list gives. */
async function readsOnlyTheRoundsSince(a: Awaited<ReturnType<typeof account>>, history: SessionRecord[], count: number) {
  const later = rounds(count, history.length);
  for (const r of later) await a.append(r);
  a.froms.length = 0;
  const tally = await loadRecordsTally('acc', 'p1', a.deps);
  expect(a.froms).toEqual([history.length]);
  expect(figuresOfTally(tally!, now)).toEqual(wholeFigures([...history, ...later], 'p1'));
  return later;
}

describe('loadRecordsTally', () => {
  it('works the totals out from every round once, keeps them, and then adds only the rounds since', async () => {
    const history = rounds(30);
    const a = await account(history);
    const first = await loadRecordsTally('acc', 'p1', a.deps);
    expect(figuresOfTally(first!, now)).toEqual(wholeFigures(history, 'p1'));
    await a.settled();
    expect(a.written).toEqual([30]);

    const later = await readsOnlyTheRoundsSince(a, history, 4);
    expect(figuresOfTally((await loadRecordsTally('acc', 'p2', a.deps))!, now)).toEqual(wholeFigures([...history, ...later], 'p2'));
  });

  it.each<[string, (a: Awaited<ReturnType<typeof account>>) => Promise<unknown>]>([
    ['made in another time zone', (a) => a.files.writeCheckpoint('acc', RECORDS_VERSION, 30, { ...(a.files.checkpoints.get('acc')!.value as object), zone: 'Mars/Olympus' })],
    ['ending at another round than the log has there', (a) => a.files.writeCheckpoint('acc', RECORDS_VERSION, 30, { ...(a.files.checkpoints.get('acc')!.value as object), lastId: 'elsewhere' })],
    ['not what this build keeps', (a) => a.files.writeCheckpoint('acc', RECORDS_VERSION, 30, { zone: 'UTC', participants: 'all' })],
    ['made for a length no digest was made for', (a) => a.files.writeCheckpoint('acc', RECORDS_VERSION, 29, a.files.checkpoints.get('acc')!.value)],
  ])('work the totals out afresh over totals %s', async (_label, spoil) => {
    const history = rounds(30);
    const a = await account(history);
    await loadRecordsTally('acc', 'p1', a.deps);
    await a.settled();
    await spoil(a);
    a.froms.length = 0;
    const tally = await loadRecordsTally('acc', 'p1', a.deps);
    expect(a.froms.at(-1)).toBeUndefined();
    expect(figuresOfTally(tally!, now)).toEqual(wholeFigures(history, 'p1'));
  });

  it('gives nothing when the digests do not cover the log, or the rounds need the whole list', async () => {
    const a = await account(rounds(5));
    await a.files.appendSession('acc', rounds(1, 5)[0]); // without its digest
    expect(await loadRecordsTally('acc', 'p1', a.deps)).toBeUndefined();
    const b = await account([...rounds(5), record({ participantId: 'p1', startedAt: 'not a time' })]);
    expect(await loadRecordsTally('acc', 'p1', b.deps)).toBeUndefined();
    expect(await loadRecordsTally('acc', 'p2', b.deps)).toBeDefined();
  });
});

describe('keepRecordsTotals', () => {
  it('keeps the totals in the background once no round plays, so the records view then reads only the rounds since', async () => {
    const history = rounds(40);
    const a = await account(history);
    const roundEnds = markRoundRunning();
    const kept = keepRecordsTotals('acc', a.deps, 0);
    await new Promise((done) => setTimeout(done, 20));
    expect(a.froms).toEqual([]); // nothing read while the round plays
    roundEnds();
    await kept;
    expect(a.written).toEqual([40]);

    await readsOnlyTheRoundsSince(a, history, 2);
  });

  it.each([
    ['totals that cover the log', 0],
    ['totals behind the log', 3],
  ])('leaves %s as they are, or adds the rounds since', async (_label, added) => {
    const history = rounds(12);
    const a = await account(history);
    await keepRecordsTotals('acc', a.deps, 0);
    for (const r of rounds(added, 12)) await a.append(r);
    a.froms.length = 0;
    a.written.length = 0;
    await keepRecordsTotals('acc', a.deps, 0);
    expect(a.froms).toEqual([12]);
    expect(a.written).toEqual(added > 0 ? [12 + added] : []);
  });

  it('has a records view opened meanwhile wait for it and start from what it kept', async () => {
    const history = rounds(30);
    const a = await account(history);
    let answer = () => undefined as unknown;
    const held = new Promise((done) => (answer = done as () => unknown));
    const readDigests = a.deps.readDigests;
    const deps: CheckpointDeps = { ...a.deps, readDigests: async (...args) => (await held, readDigests(...args)) };
    const kept = keepRecordsTotals('acc', deps, 0);
    await new Promise((done) => setTimeout(done, 0)); // under way: its read of the digests is not answered yet
    const shown = loadRecordsTally('acc', 'p2', deps);
    answer();
    await kept;
    const tally = await shown;
    expect(a.froms).toEqual([undefined, 30]);
    expect(a.written).toEqual([30]);
    expect(figuresOfTally(tally!, now)).toEqual(wholeFigures(history, 'p2'));
  });

  it('keeps nothing when the digests do not cover the log', async () => {
    const a = await account(rounds(5));
    await a.files.appendSession('acc', rounds(1, 5)[0]); // without its digest
    await keepRecordsTotals('acc', a.deps, 0);
    expect(a.written).toEqual([]);
  });
});
