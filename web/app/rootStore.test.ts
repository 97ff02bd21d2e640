import type { Account } from '../accounts/accountStore';
import { emptyTrainingData, type TrainingData } from '../records/trainingTypes';
import type { ViewId } from './navigation';
import type { AccountData, AccountStart } from './rootData';
import { RootStore, type Change, type RootEnv, type RootState } from './rootStore';
import { participant, teacher } from './testing/appFixtures';
import { record } from '../records/testing/testRecords';
import { historyFigures, type HistoryFigures } from './historyFigures';
import { emptyTally } from './recordsTally';

const anna = participant('p1', '安娜', teacher.id);
const ben = participant('p2', '本', teacher.id);
const figures = new Map([['p1', { rounds: 3, accuracy: 80, tappedCount: 30, medianAbsoluteError: 40, tendency: '偏早' }]]);

const dataOf = (fields: Partial<TrainingData>): TrainingData => ({ ...emptyTrainingData(), ...fields });

/** A promise the test settles when it wants. */
function later<T>() {
  let settle: (value: T) => void = () => undefined;
  const promise = new Promise<T>((done) => {
    settle = done;
  });
  return { promise, settle };
}

const flush = async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
};

function setup(fields: Partial<RootEnv> = {}) {
  let view: ViewId = 'home';
  const saved = new Map<string, unknown>();
  const stored = new Map<string, TrainingData>([[teacher.id, dataOf({ participants: [anna, ben] })]]);
  const env: RootEnv = {
    getCurrentAccount: () => Promise.resolve(teacher),
    signOut: () => Promise.resolve(),
    loadAccountStart: () => Promise.resolve(undefined),
    loadAccountData: (account) => Promise.resolve({ accounts: [account], data: stored.get(account.id) ?? emptyTrainingData() }),
    withStudentParticipant: (_account, data) => Promise.resolve(data),
    addParticipant: () => Promise.reject(new Error('not used')),
    loadTrainingData: (id) => Promise.resolve(stored.get(id) ?? emptyTrainingData()),
    appendSessionVerified: (data, session, id) => {
      stored.set(id, { ...data, sessions: [...data.sessions, session] });
      return Promise.resolve();
    },
    appendUnread: () => Promise.resolve(false),
    loadParticipantFigures: () => Promise.resolve(undefined),
    loadRecordsTally: () => Promise.resolve(undefined),
    loadRound: () => Promise.resolve(undefined),
    keepHeldFigures: () => undefined,
    keepRecordsTotals: () => undefined,
    loadPrescription: () => null,
    savePrescription: () => undefined,
    onStorageIssue: () => () => undefined,
    loadSettings: () => ({
      selectedId: 'p2', playMode: 'levels', smartTempo: true, soundMode: 'classic', audioVolumes: { effects: 100, music: 100 },
      gameConfigs: { rhythmColor: { level: 3 } },
    }),
    loadSelectedId: () => 'p2',
    saveSelectedId: (id) => saved.set('selectedId', id),
    savePlayMode: (mode) => saved.set('playMode', mode),
    saveSmartTempo: (on) => saved.set('smartTempo', on),
    saveSoundMode: (mode) => saved.set('soundMode', mode),
    saveAudioVolumes: (volumes) => saved.set('audioVolumes', volumes),
    saveGameConfig: (task, config) => saved.set('gameConfigs', { [task]: config }),
    go: (next: Change<ViewId>) => {
      view = typeof next === 'function' ? next(view) : next;
    },
    publish: () => undefined,
    reportError: () => undefined,
    ...fields,
  };
  const store = new RootStore(env);
  return { store, env, saved, stored, view: () => view, state: (): RootState => store.state };
}

describe('RootStore loading', () => {
  it('ends the loading without an account when none is remembered', async () => {
    const root = setup({ getCurrentAccount: () => Promise.resolve(undefined) });
    root.store.start();
    await flush();
    expect(root.state()).toMatchObject({ loaded: true, history: true });
    expect(root.state().account).toBeUndefined();
  });

  it('opens home from the summaries, takes the whole history only once a view asks, and then drops their figures', async () => {
    const whole = later<AccountData>();
    const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };
    let reads = 0;
    const keptTotals = vi.fn();
    const root = setup({
      loadAccountStart: () => Promise.resolve(start),
      loadAccountData: () => {
        reads += 1;
        return whole.promise;
      },
      keepRecordsTotals: keptTotals,
    });
    root.store.start();
    await flush();
    expect(root.state()).toMatchObject({ account: teacher, loaded: true, history: false, startFigures: figures, selectedId: 'p2' });
    expect(reads).toBe(0);
    expect(keptTotals.mock.calls).toEqual([[teacher.id]]); // the records view's totals, made ready in the background
    root.store.needHistory();
    root.store.needHistory(); // asked again while it is read: one read
    expect(reads).toBe(1);
    const sessions = [record({ participantId: 'p2' })];
    whole.settle({ accounts: [teacher], data: dataOf({ participants: [anna, ben], sessions }) });
    await flush();
    expect(root.state()).toMatchObject({ loaded: true, history: true, startFigures: undefined, selectedId: 'p2' });
    expect(root.state().data.sessions).toEqual(sessions);
    expect(root.saved.get('selectedId')).toBe('p2');
  });

  it.each([
    { name: 'no participant', data: dataOf({}), selectedId: '', view: 'members' },
    { name: 'the remembered one archived', data: dataOf({ participants: [anna, { ...ben, archived: true }] }), selectedId: 'p1', view: 'home' },
  ])('chooses the participant and the view for $name', async ({ data, selectedId, view }) => {
    const keptTotals = vi.fn();
    const root = setup({ loadAccountData: () => Promise.resolve({ accounts: [teacher], data }), keepRecordsTotals: keptTotals });
    root.store.start();
    await flush();
    expect(root.state()).toMatchObject({ loaded: true, history: true, selectedId });
    expect(root.view()).toBe(view);
    expect(keptTotals).not.toHaveBeenCalled(); // the records view works from the history read
  });

  it('drops a load that ends after a sign-out', async () => {
    const whole = later<AccountData>();
    const root = setup({ loadAccountData: () => whole.promise });
    root.store.start();
    await flush();
    await root.store.logout();
    whole.settle({ accounts: [teacher], data: dataOf({ participants: [anna] }) });
    await flush();
    expect(root.state()).toMatchObject({ loaded: true, selectedId: '' });
    expect(root.state().account).toBeUndefined();
    expect(root.state().data.participants).toEqual([]);
  });

  it('drops a history read that ends after a sign-out, and reads again for the next account', async () => {
    const first = later<AccountData>();
    const reads: Account[] = [];
    const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };
    const root = setup({
      loadAccountStart: () => Promise.resolve(start),
      loadAccountData: (account) => {
        reads.push(account);
        return reads.length === 1 ? first.promise : Promise.resolve({ accounts: [teacher], data: dataOf({ participants: [anna] }) });
      },
    });
    root.store.start();
    await flush();
    root.store.needHistory();
    await root.store.logout();
    first.settle({ accounts: [teacher], data: dataOf({ participants: [anna, ben], sessions: [record({ participantId: 'p2' })] }) });
    await flush();
    expect(root.state()).toMatchObject({ history: false, data: { sessions: [] } });
    root.store.signIn(teacher);
    await flush();
    root.store.needHistory();
    await flush();
    expect(reads).toHaveLength(2);
    expect(root.state()).toMatchObject({ history: true, data: { participants: [anna] } });
  });

  it('keeps the account when the sign-out fails', async () => {
    const root = setup({ signOut: () => Promise.reject(new Error('disk full')) });
    root.store.start();
    await flush();
    await root.store.logout();
    expect(root.state().account).toBe(teacher);
  });
});

describe('RootStore saving', () => {
  it.each([
    { name: 'stored', fails: false },
    { name: 'not stored', fails: true },
  ])('shows the result of a round $name', async ({ fails }) => {
    const root = setup(fails ? { appendSessionVerified: () => Promise.reject(new Error('disk full')) } : {});
    root.store.start();
    await flush();
    root.store.openRecord(record());
    expect(root.state().resultFromRecords).toBe(true);
    const round = record({ participantId: 'p2' });
    await root.store.save(round);
    expect(root.state()).toMatchObject({ session: round, saveFailed: fails, resultFromRecords: false });
    expect(root.view()).toBe('result');
    expect(root.state().data.sessions).toEqual(fails ? [] : [round]);
  });

  it('writes two rounds saved at once one after the other', async () => {
    const root = setup();
    root.store.start();
    await flush();
    const first = record({ participantId: 'p2' });
    const second = record({ participantId: 'p2' });
    await Promise.all([root.store.save(first), root.store.save(second)]);
    expect(root.stored.get(teacher.id)?.sessions).toEqual([first, second]);
    expect(root.state().session).toBe(second);
  });

  it.each([
    { name: 'appends it unread and shows home from the summaries again', history: false, unread: true, reads: 0, starts: 2 },
    { name: 'stores it through the whole data when the store cannot append unread', history: false, unread: false, reads: 1, starts: 1 },
    { name: 'stores it through the whole data once the history is read', history: true, unread: true, reads: 2, starts: 1 },
  ])('a round saved before the history is read $name', async ({ history, unread, reads, starts }) => {
    const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };
    const calls = { unread: 0, whole: 0, starts: 0, loads: 0 };
    const root = setup({
      loadAccountStart: () => {
        calls.starts += 1;
        return Promise.resolve(start);
      },
      loadAccountData: (account) => {
        calls.whole += 1;
        return Promise.resolve({ accounts: [account], data: dataOf({ participants: [anna, ben] }) });
      },
      loadTrainingData: () => {
        calls.loads += 1;
        return Promise.resolve(dataOf({ participants: [anna, ben] }));
      },
      appendUnread: () => {
        calls.unread += 1;
        return Promise.resolve(unread);
      },
    });
    root.store.start();
    await flush();
    if (history) {
      root.store.needHistory();
      await flush();
    }
    const round = record({ participantId: 'p2' });
    await root.store.save(round);
    expect(root.state()).toMatchObject({ session: round, saveFailed: false, history });
    expect(root.view()).toBe('result');
    expect(calls).toEqual({ unread: history ? 0 : 1, whole: reads, starts, loads: unread && !history ? 0 : 1 });
  });

  it('stores nothing without an account', async () => {
    const root = setup({ getCurrentAccount: () => Promise.resolve(undefined) });
    await root.store.save(record());
    expect(root.state().session).toBeUndefined();
    expect(root.view()).toBe('home');
  });
});

describe("RootStore a participant's earlier rounds while the history is unread", () => {
  const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };
  const earlierRound = record({ participantId: 'p2', startedAt: '2026-03-01T08:00:00.000Z' });

  /** An account opened from its summaries whose figures beside the log answer when the test says. */
  async function opened(answer: HistoryFigures[] | undefined | Error, fields: Partial<RootEnv> = {}) {
    const reading = later<void>();
    const asked: Array<[string, string]> = [];
    const kept = vi.fn();
    const root = setup({
      loadAccountStart: () => Promise.resolve(start),
      appendUnread: () => Promise.resolve(true),
      keepHeldFigures: kept,
      loadParticipantFigures: async (accountId, participantId) => {
        asked.push([accountId, participantId]);
        await reading.promise;
        if (answer instanceof Error) throw answer;
        return answer;
      },
      ...fields,
    });
    root.store.start();
    await flush();
    return { root, asked, kept, answer: async () => {
      reading.settle();
      await flush();
    } };
  }

  it.each([
    { name: 'figures that cover the log', answer: [historyFigures(earlierRound)], state: 'ready', figures: [earlierRound.id] },
    { name: 'no figures covering the log', answer: undefined, state: 'missing', figures: [] },
    { name: 'figures that cannot be read', answer: new Error('unreadable'), state: 'missing', figures: [] },
  ])('reads them from the participant’s account: $name', async ({ answer, state, figures: ids }) => {
    const { root, asked, answer: settle } = await opened(answer);
    root.store.readEarlier('p2');
    expect(root.state().earlier).toMatchObject({ participantId: 'p2', state: 'reading' });
    root.store.readEarlier('p2'); // asked once while under way
    await settle();
    expect(asked).toEqual([[teacher.id, 'p2']]);
    expect(root.state().earlier?.state).toBe(state);
    expect(root.state().earlier?.figures.map((f) => f.id)).toEqual(ids);
  });

  it('adds a round saved unread before or after they arrive, once', async () => {
    const { root, answer } = await opened([historyFigures(earlierRound)]);
    root.store.readEarlier('p2');
    const first = record({ participantId: 'p2' });
    await root.store.save(first);
    await answer();
    const second = record({ participantId: 'p2' });
    await root.store.save(second);
    expect(root.state().earlier?.figures.map((f) => f.id)).toEqual([second.id, first.id, earlierRound.id]);
    expect(root.state().earlier?.saved).toEqual([second, first]);
    // Saved again after a reported failure, though it was among those read.
    await root.store.save(earlierRound);
    expect(root.state().earlier?.figures.map((f) => f.id)).toEqual([second.id, first.id, earlierRound.id]);
  });

  it('lets them go once the history is read, and has those beside the logs read kept up to date', async () => {
    const { root, answer, kept } = await opened([historyFigures(earlierRound)]);
    root.store.readEarlier('p2');
    await answer();
    expect(kept).not.toHaveBeenCalled();
    root.store.needHistory();
    await flush();
    expect(kept).toHaveBeenCalledOnce();
    expect(root.state()).toMatchObject({ history: true, earlier: undefined });
    root.store.readEarlier('p2');
    expect(root.state().earlier).toBeUndefined();
  });
});

describe("RootStore a participant's records-view totals while the history is unread", () => {
  const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };

  it.each([
    { name: 'totals that cover the log', answer: emptyTally(), state: 'ready' },
    { name: 'none that can give the figures', answer: undefined, state: 'missing' },
    { name: 'a read that fails', answer: new Error('unreadable'), state: 'missing' },
  ])('reads them once, and again after a round is saved: $name', async ({ answer, state }) => {
    const asked: string[] = [];
    const root = setup({
      loadAccountStart: () => Promise.resolve(start),
      appendUnread: () => Promise.resolve(true),
      loadRecordsTally: async (_accountId, participantId) => {
        asked.push(participantId);
        if (answer instanceof Error) throw answer;
        return answer;
      },
    });
    root.store.start();
    await flush();
    root.store.readRecords('p2');
    root.store.readRecords('p2');
    await flush();
    expect(root.state().records).toMatchObject({ participantId: 'p2', state });
    expect(asked).toEqual(['p2']);
    await root.store.save(record({ participantId: 'p2' }));
    root.store.readRecords('p2');
    await flush();
    expect(asked).toEqual(['p2', 'p2']);
  });
});

describe('RootStore opening a round listed from its figures', () => {
  const start: AccountStart = { participants: [anna, ben], figures, accounts: [teacher] };
  const older = record({ participantId: 'p2', startedAt: '2026-03-01T08:00:00.000Z' });

  async function listed(loadRound: RootEnv['loadRound'], history = false) {
    const errors: unknown[] = [];
    const root = setup({
      loadAccountStart: () => Promise.resolve(history ? undefined : start),
      loadAccountData: (account) => Promise.resolve({ accounts: [account], data: dataOf({ participants: [anna, ben], sessions: [older] }) }),
      appendUnread: () => Promise.resolve(true),
      loadParticipantFigures: () => Promise.resolve([historyFigures(older)]),
      loadRound,
      reportError: (failure) => errors.push(failure),
    });
    root.store.start();
    await flush();
    root.store.readEarlier('p2');
    await flush();
    return { root, errors };
  }

  it.each([
    { name: 'read from the log while the history is unread', history: false, reads: [[teacher.id, older.id]] },
    { name: 'taken from the history once it is read', history: true, reads: [] },
  ])('shows its record, $name', async ({ history, reads }) => {
    const asked: Array<[string, string]> = [];
    const { root } = await listed((accountId, round) => {
      asked.push([accountId, round.id]);
      return Promise.resolve(older);
    }, history);
    expect(root.state().history).toBe(history);
    root.store.openRound(historyFigures(older));
    await flush();
    expect(asked).toEqual(reads);
    expect(root.state()).toMatchObject({ session: older, resultFromRecords: true });
    expect(root.view()).toBe('result');
  });

  it('shows a round saved in this run without reading the log', async () => {
    const loadRound = vi.fn(() => Promise.resolve(undefined));
    const { root } = await listed(loadRound);
    const played = record({ participantId: 'p2' });
    await root.store.save(played);
    root.store.openRound(historyFigures(played));
    expect(loadRound).not.toHaveBeenCalled();
    expect(root.state().session).toBe(played);
  });

  it.each([
    { name: 'is not in the log', answer: () => Promise.resolve(undefined) },
    { name: 'cannot be read', answer: () => Promise.reject(new Error('unreadable')) },
  ])('stays on the records and reports it when its record $name', async ({ answer }) => {
    const { root, errors } = await listed(answer);
    root.store.openRound(historyFigures(older));
    await flush();
    expect(root.view()).toBe('home');
    expect(root.state().session).toBeUndefined();
    expect(errors).toHaveLength(1);
  });
});

describe('RootStore adding a participant', () => {
  const cara = participant('p3', '卡拉', teacher.id);

  /**
   * An account whose summaries (while `summaries` says so) and whole read give
   * its participants; the add puts one more in.
   */
  function accountOf(summaries: (added: boolean) => boolean, fields: Partial<RootEnv> = {}) {
    let people = [anna, ben];
    const reads = { whole: 0, summaries: 0 };
    const root = setup({
      loadAccountStart: () => {
        reads.summaries += 1;
        const answers = summaries(people.length > 2);
        return Promise.resolve(answers ? { participants: people, figures, accounts: [teacher] } : undefined);
      },
      loadAccountData: () => {
        reads.whole += 1;
        return Promise.resolve({ accounts: [teacher], data: dataOf({ participants: people }) });
      },
      addParticipant: () => {
        people = [...people, cara];
        return Promise.resolve(cara);
      },
      ...fields,
    });
    return { root, reads };
  }

  it.each([
    { name: 'home from the summaries: from them again', summaries: () => true, history: false, whole: 0, starts: 2 },
    { name: 'the summaries failing after the add: the history read', summaries: (added: boolean) => !added, history: true, whole: 1, starts: 2 },
    { name: 'the history read: read again whole', summaries: () => false, history: true, whole: 2, starts: 1 },
  ])('selects the new participant and goes home, $name', async ({ summaries, history, whole, starts }) => {
    const { root, reads } = accountOf(summaries);
    root.store.start();
    await flush();
    root.store.selectParticipant('p1');
    root.env.go('members');
    await root.store.add('卡拉', undefined, 'female');
    expect(root.state()).toMatchObject({ selectedId: 'p3', history });
    expect(root.state().data.participants.map((p) => p.id)).toEqual(['p1', 'p2', 'p3']);
    expect(root.state().startFigures).toBe(history ? undefined : figures);
    expect(root.saved.get('selectedId')).toBe('p3');
    expect(root.view()).toBe('home');
    expect(reads).toEqual({ whole, summaries: starts });
  });

  it('selects nothing and reads nothing again when the participant cannot be stored', async () => {
    const { root, reads } = accountOf(() => true, { addParticipant: () => Promise.reject(new Error('disk full')) });
    root.store.start();
    await flush();
    root.env.go('members');
    await expect(root.store.add('卡拉', undefined, 'female')).rejects.toThrow('disk full');
    expect(root.state()).toMatchObject({ selectedId: 'p2', history: false });
    expect(root.view()).toBe('members');
    expect(reads).toEqual({ whole: 0, summaries: 1 });
  });
});

describe('RootStore settings', () => {
  it.each<{ name: string; change: (store: RootStore) => void; key: string; field: keyof RootState; value: unknown }>([
    { name: 'play mode', change: (s) => s.setPlayMode('free'), key: 'playMode', field: 'playMode', value: 'free' },
    { name: 'smart tempo', change: (s) => s.setSmartTempo(false), key: 'smartTempo', field: 'smartTempo', value: false },
    { name: 'sound', change: (s) => s.setRhythmSoundMode('wood'), key: 'soundMode', field: 'soundMode', value: 'wood' },
    {
      name: 'volumes', change: (s) => s.setAudioVolumes({ effects: 50, music: 200 }), key: 'audioVolumes', field: 'audioVolumes',
      value: { effects: 50, music: 200 },
    },
    {
      name: 'colour settings from an updater',
      change: (s) => s.setGameConfig('rhythmColor', (current: unknown) => ({ ...(current as object), level: 4 })),
      key: 'gameConfigs', field: 'gameConfigs', value: { rhythmColor: { level: 4 } },
    },
    { name: 'participant', change: (s) => s.selectParticipant('p1'), key: 'selectedId', field: 'selectedId', value: 'p1' },
  ])('keeps and stores the $name', ({ change, key, field, value }) => {
    const root = setup();
    change(root.store);
    expect(root.state()[field]).toEqual(value);
    expect(root.saved.get(key)).toEqual(value);
  });

  it('leaves the result view for home when another participant is chosen', () => {
    const root = setup();
    root.store.openRecord(record());
    root.store.selectParticipant('p1');
    expect(root.view()).toBe('home');
  });
});
