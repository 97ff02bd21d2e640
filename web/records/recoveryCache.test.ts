import { FakeStorage } from '../host/testing/fakeStorage';
import { isNormalisedTrainingData, normalizeTrainingData } from './trainingDataShape';
import {
  readRecoveryCache,
  recoveryCacheKey,
  recoveryCachePartialKey,
  trimForCache,
  writeRecoveryCache,
  writeRecoveryCacheWithLists,
  writeRecoveryCacheWithNewSessions,
} from './recoveryCache';
import { emptyTrainingData, type SessionRecord, type TrainingData } from './trainingTypes';

const entry = (id: string, startedAt: string | undefined, pad = 0) =>
  ({ id, ...(startedAt === undefined ? {} : { startedAt }), pad: 'x'.repeat(pad) }) as unknown as SessionRecord;

const data = (sessions: SessionRecord[], more: Partial<TrainingData> = {}): TrainingData => ({
  ...emptyTrainingData(),
  sessions,
  ...more,
});

const length = (d: TrainingData) => JSON.stringify(d).length;

describe('trimForCache', () => {
  const base = data([entry('a', '2026-01-03'), entry('b', '2026-01-02'), entry('c', '2026-01-01')]);
  const whole = length(base);

  it.each([
    { name: 'exactly at the limit goes whole', limit: whole, ids: ['a', 'b', 'c'], partial: false },
    { name: 'one over the limit drops the oldest', limit: whole - 1, ids: ['a', 'b'], partial: true },
    { name: 'nothing fits but the skeleton', limit: length(data([])) + 5, ids: [], partial: true },
  ])('$name', ({ limit, ids, partial }) => {
    const result = trimForCache(base, limit);
    expect(result.data.sessions.map((s) => s.id)).toEqual(ids);
    expect(result.partial).toBe(partial);
    if (partial) expect(length(result.data)).toBeLessThanOrEqual(limit);
  });

  it('skips an entry that does not fit and keeps a later smaller one', () => {
    const big = data([entry('new', '2026-01-03'), entry('huge', '2026-01-02', 500), entry('old', '2026-01-01')]);
    // Every kept entry is charged one separator, the first of a list included.
    const limit = length(data([entry('new', '2026-01-03'), entry('old', '2026-01-01')])) + 1;
    expect(trimForCache(big, limit).data.sessions.map((s) => s.id)).toEqual(['new', 'old']);
  });

  it('takes entries without a start time last and mixes the three timed lists by time', () => {
    const mixed = data([entry('untimed', undefined), entry('s', '2026-01-01')], {
      fullAssessments: [{ id: 'f', startedAt: '2026-01-03' }],
      neckSessions: [{ id: 'n', startedAt: '2026-01-02' }],
      neckProfiles: [{ id: 'profile', pad: 'y'.repeat(50) }],
    });
    const limit = length(mixed) - 1;
    const { data: trimmed } = trimForCache(mixed, limit);
    expect(trimmed.sessions.map((s) => s.id)).toEqual(['s']);
    expect(trimmed.fullAssessments).toHaveLength(1);
    expect(trimmed.neckSessions).toHaveLength(1);
    expect(trimmed.neckProfiles).toHaveLength(1);
  });

  it('keeps participants whole even when they alone exceed the limit', () => {
    const heavy = data([entry('s', '2026-01-01')], {
      participants: [{ id: 'p', name: 'z'.repeat(200) } as never],
    });
    const { data: trimmed, partial } = trimForCache(heavy, 50);
    expect(trimmed.participants).toHaveLength(1);
    expect(trimmed.sessions).toEqual([]);
    expect(partial).toBe(true);
  });
});

describe('writeRecoveryCache and readRecoveryCache', () => {
  it('sets the partial flag only while the copy is trimmed', () => {
    const storage = new FakeStorage();
    const big = data([entry('s', '2026-01-01', 400001)]);
    expect(writeRecoveryCache(big, 'a', storage, true)).toBe(true);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe('1');
    expect(writeRecoveryCache(data([]), 'a', storage, true)).toBe(true);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBeNull();
  });

  it('writes the whole data outside the shell', () => {
    const storage = new FakeStorage();
    const big = data([entry('s', '2026-01-01', 400001)]);
    writeRecoveryCache(big, 'a', storage, false);
    expect(readRecoveryCache('a', storage).sessions).toHaveLength(1);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBeNull();
  });

  it.each([true, false])('a refused write keeps the last copy whole (in shell: %s)', (inShell) => {
    const storage = new FakeStorage(60_000);
    expect(writeRecoveryCache(data([entry('s', '2026-01-01', 10)]), 'a', storage, inShell)).toBe(true);
    expect(writeRecoveryCache(data([entry('t', '2026-01-02', 100_000)]), 'a', storage, inShell)).toBe(false);
    expect(readRecoveryCache('a', storage).sessions.map((s) => s.id)).toEqual(['s']);
  });

  it.each(['', 'not json', 'null', '[]', '{"participants":{}}'])('reads %j as empty data', (text) => {
    const storage = new FakeStorage();
    if (text) storage.setItem(recoveryCacheKey('a'), text);
    expect(readRecoveryCache('a', storage)).toEqual(emptyTrainingData());
  });
});

describe('writeRecoveryCacheWithNewSessions', () => {
  const ids = (storage: FakeStorage) => (JSON.parse(storage.getItem(recoveryCacheKey('a'))!) as TrainingData).sessions.map((s) => s.id);

  it('adds to the copy it wrote, or to what storage holds when that changed since', () => {
    const storage = new FakeStorage();
    writeRecoveryCache(data([entry('a', '2026-01-01')]), 'a', storage, true);
    writeRecoveryCacheWithNewSessions(data([]), [entry('b', '2026-01-02')], 'a', storage);
    expect(ids(storage)).toEqual(['b', 'a']);
    // Another writer (an older page in a plain browser) replaced it meanwhile.
    storage.setItem(recoveryCacheKey('a'), JSON.stringify(data([entry('x', '2026-01-01')])));
    writeRecoveryCacheWithNewSessions(data([]), [entry('c', '2026-01-03')], 'a', storage);
    expect(ids(storage)).toEqual(['c', 'x']);
  });
});

describe('writeRecoveryCacheWithLists', () => {
  const person = { id: 'p', name: 'n' } as never;
  const lists = data([], { participants: [person], neckProfiles: [{ id: 'n' }], fullAssessments: [{ id: 'f', startedAt: '1' }] });

  it.each([
    {
      name: 'over a cached copy: its sessions, full assessments and a participant only it holds kept',
      copy: data([entry('s', '2026-01-01')], { participants: [{ id: 'q', name: 'm' } as never] }),
      people: ['p', 'q'], sessions: ['s'], assessments: [],
    },
    { name: 'with no copy: the lists alone', copy: undefined, people: ['p'], sessions: [], assessments: ['f'] },
  ])('caches the lists $name, and a copy lacking stored sessions stays marked so after an append', ({ copy, people, sessions, assessments }) => {
    const storage = new FakeStorage();
    if (copy) writeRecoveryCache(copy, 'a', storage, true);
    writeRecoveryCacheWithLists(lists, 'a', storage);
    const cached = readRecoveryCache('a', storage);
    expect(cached.participants.map((p) => p.id)).toEqual(people);
    expect(cached.neckProfiles).toEqual([{ id: 'n' }]);
    expect(cached.sessions.map((s) => s.id)).toEqual(sessions);
    expect(cached.fullAssessments.map((f) => f.id)).toEqual(assessments);
    const partial = copy ? null : '1';
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe(partial);
    writeRecoveryCacheWithNewSessions(lists, [entry('t', '2026-01-02')], 'a', storage);
    expect(readRecoveryCache('a', storage).sessions.map((s) => s.id)).toEqual(['t', ...sessions]);
    expect(storage.getItem(recoveryCachePartialKey('a'))).toBe(partial);
  });
});

describe('isNormalisedTrainingData', () => {
  const p = { id: 'p', accountId: 'a', name: 'n', gender: 'unspecified', notes: '', archived: false, createdAt: 't', updatedAt: 't' };
  it.each([
    { name: 'normalised data', value: { ...emptyTrainingData(), participants: [p] } },
    { name: 'fields out of order', value: Object.assign({ sessions: [] }, emptyTrainingData()) },
    { name: 'a missing default', value: { ...emptyTrainingData(), participants: [{ ...p, notes: undefined }] } },
    { name: 'a legacy birth year', value: { ...emptyTrainingData(), participants: [{ ...p, birthYear: 2015 }] } },
    { name: 'a quick experience', value: { ...emptyTrainingData(), sessions: [{ recordKind: 'quickExperience' }] } },
    { name: 'a null entry', value: { ...emptyTrainingData(), neckProfiles: [null] } },
    { name: 'an extra field', value: { ...emptyTrainingData(), extra: 1 } },
  ])('agrees with comparing texts for $name', ({ value }) => {
    const parsed = JSON.parse(JSON.stringify(value));
    expect(isNormalisedTrainingData(parsed)).toBe(JSON.stringify(normalizeTrainingData(parsed, 'a')) === JSON.stringify(parsed));
  });
});
