// The root's data, settings and save without React: the signed-in account
// and the data it may see (home from the host's summaries; the whole history
// once another view needs it), the chosen participant, the stored settings, and saving a
// round's record one write after another. Stores and views come from the env.
import type { Account } from '../accounts/accountStore';
import type { StorageIssue } from '../lib/storageIssues';
import { emptyTrainingData, type Gender, type Participant, type SessionRecord, type TrainingData } from '../records/trainingTypes';
import type { SummaryFigures } from '../host/trainingSummary';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import type { ViewId } from './navigation';
import type { Prescription } from './prescriptions';
import { updatePrescriptionProgress } from './prescriptions';
import { activeParticipants, initialSelection, type AccountData, type AccountStart } from './rootData';
import { historyFigures, type HistoryFigures } from './historyFigures';
import type { RecordsTally } from './recordsTally';
import type { PlayMode } from './rootSettings';

/** A new value, or how to make it from the current one. */
export type Change<T> = T | ((current: T) => T);

/** The settings kept in browser storage, as the root reads them once. */
export interface RootSettings {
  selectedId: string;
  playMode: PlayMode;
  smartTempo: boolean;
  soundMode: SoundMode;
  audioVolumes: AudioVolumes;
  /** Each game's own settings, by task, for the games that have some. */
  gameConfigs: Readonly<Record<string, unknown>>;
}

/**
 * A participant's earlier rounds as the result view compares a round with
 * them, read from the figures kept beside the log, for rounds played and
 * saved while the history is not read.
 */
export interface EarlierRounds {
  participantId: string;
  /** `missing`: no figures cover the log; the history is read instead. */
  state: 'reading' | 'ready' | 'missing';
  figures: readonly HistoryFigures[];
  /** The rounds saved since, newest first (the level map adds their stars). */
  saved: readonly SessionRecord[];
}

/** A participant's records-view totals, read from those kept beside the log and the rounds since. */
export interface RecordsTotals {
  participantId: string;
  /** `missing`: they cannot give the figures; the records view works them out from every round's. */
  state: 'reading' | 'ready' | 'missing';
  tally?: RecordsTally;
}

export interface RootState extends RootSettings {
  account?: Account;
  accounts: Account[];
  data: TrainingData;
  loaded: boolean;
  /** Home opens from the account's summaries without the sessions; every other view asks for them (needHistory) and waits. */
  history: boolean;
  startFigures?: ReadonlyMap<string, SummaryFigures>;
  storageIssue?: StorageIssue;
  /** The record the result view shows. */
  session?: SessionRecord;
  saveFailed: boolean;
  /** A record opened from the records list offers the way back to it. */
  resultFromRecords: boolean;
  earlier?: EarlierRounds;
  records?: RecordsTotals;
}

export interface RootEnv {
  getCurrentAccount: () => Promise<Account | undefined>;
  signOut: () => Promise<void>;
  loadAccountStart: (account: Account) => Promise<AccountStart | undefined>;
  loadAccountData: (account: Account) => Promise<AccountData>;
  withStudentParticipant: (account: Account, data: TrainingData) => Promise<TrainingData>;
  addParticipant: (account: Account, name: string, birthDate: string | undefined, gender: Gender) => Promise<Participant>;
  loadTrainingData: (accountId: string) => Promise<TrainingData>;
  appendSessionVerified: (stored: TrainingData, record: SessionRecord, accountId: string) => Promise<unknown>;
  /** Appends the record without reading the account's sessions; false (nothing written) when only a whole read can tell what to store. */
  appendUnread: (record: SessionRecord, accountId: string) => Promise<boolean>;
  /** The participant's earlier rounds' figures kept beside the account's log; nothing when they do not cover it. */
  loadParticipantFigures: (accountId: string, participantId: string) => Promise<HistoryFigures[] | undefined>;
  /** The participant's records-view totals; nothing when only every round's figures can give them. */
  loadRecordsTally: (accountId: string, participantId: string) => Promise<RecordsTally | undefined>;
  /** The record a round's figures were worked out from, read from the account's log; nothing when it is not there. */
  loadRound: (accountId: string, round: HistoryFigures) => Promise<SessionRecord | undefined>;
  /** Brings the figures beside the logs read whole up to date, in the background. */
  keepHeldFigures: () => void;
  /** Brings the records-view totals beside the account's log up to date, in the background once home has been up a while. */
  keepRecordsTotals: (accountId: string) => void;
  loadPrescription: (participantId: string) => Prescription | null | undefined;
  savePrescription: (prescription: Prescription) => void;
  onStorageIssue: (handler: (issue: StorageIssue) => void) => () => void;
  loadSettings: () => RootSettings;
  /** The stored copy of the stored selection. */
  loadSelectedId: () => string;
  saveSelectedId: (id: string) => void;
  savePlayMode: (mode: PlayMode) => void;
  saveSmartTempo: (on: boolean) => void;
  saveSoundMode: (mode: SoundMode) => void;
  saveAudioVolumes: (volumes: AudioVolumes) => void;
  /** Stores a game's settings, where its game keeps them. */
  saveGameConfig: (task: string, config: unknown) => void;
  /** Shows a view. */
  go: (view: Change<ViewId>) => void;
  publish: (patch: Partial<RootState>) => void;
  reportError: (failure: unknown) => void;
}

export class RootStore {
  private current: RootState;
  // Every load takes a number; a result whose number is no longer the latest
  // belongs to an account signed out meanwhile and is dropped.
  private generation = 0;
  // Writes of training data run one after another: each reads the stored data
  // and writes it whole, so two at once would lose one of them.
  private writeQueue: Promise<unknown> = Promise.resolve();
  // The read of the sessions a view asked for, while it runs (one per account opened).
  private historyRead?: Promise<void>;

  constructor(private readonly env: RootEnv) {
    this.current = {
      ...env.loadSettings(),
      accounts: [],
      data: emptyTrainingData(),
      loaded: false,
      history: true,
      saveFailed: false,
      resultFromRecords: false,
    };
  }

  get state(): RootState {
    return this.current;
  }

  private set(patch: Partial<RootState>): void {
    this.current = { ...this.current, ...patch };
    this.env.publish(patch);
  }

  private serially<T>(work: () => Promise<T>): Promise<T> {
    const run = this.writeQueue.then(work, work);
    this.writeQueue = run.catch(() => undefined);
    return run;
  }

  /** Follows storage issues and opens the remembered account; the answer stops both. */
  start(): () => void {
    let live = true;
    const stop = this.env.onStorageIssue((issue) => this.set({ storageIssue: issue }));
    void this.env.getCurrentAccount().then(
      (current) => {
        if (!live) return;
        if (current) this.open(current);
        else this.set({ loaded: true });
      },
      () => live && this.set({ loaded: true }),
    );
    return () => {
      live = false;
      stop();
    };
  }

  /** A fresh sign-in: no frame of an empty shell before the account's data is read. */
  readonly signIn = (account: Account): void => {
    this.set({ loaded: false });
    this.open(account);
  };

  private open(account: Account): void {
    this.set({ account });
    void this.load(account);
  }

  private async load(account: Account): Promise<void> {
    const mine = ++this.generation;
    this.historyRead = undefined;
    this.set({ loaded: false, history: false, earlier: undefined, records: undefined });
    if (await this.showSummaries(account, mine)) {
      // The sessions are read when a view needs them (needHistory); the records view opens from its totals.
      this.env.keepRecordsTotals(this.accountOf(this.current.selectedId, account));
      return;
    }
    if (this.generation === mine) await this.readHistory(account, mine);
  }

  /** Home from the account's summaries; false when they cannot give it or the account was left meanwhile. */
  private async showSummaries(account: Account, mine: number): Promise<boolean> {
    const start = await this.env.loadAccountStart(account).catch(() => undefined);
    if (this.generation !== mine || !start) return false;
    const startData = { ...emptyTrainingData(), participants: start.participants };
    const startActive = activeParticipants(startData);
    if (startActive.length === 0) return false;
    const selection = initialSelection(startActive, this.env.loadSelectedId());
    this.set({ accounts: start.accounts, data: startData, startFigures: start.figures, selectedId: selection, loaded: true });
    this.env.saveSelectedId(selection);
    return true;
  }

  /** Reads the sessions of the account's data once a view needs them; home does with the summaries. */
  readonly needHistory = (): void => {
    const { account, history } = this.current;
    if (!account || history || this.historyRead) return;
    this.historyRead = this.readHistory(account, this.generation);
  };

  private async readHistory(account: Account, mine: number): Promise<void> {
    let loadedData: TrainingData = emptyTrainingData();
    let accountList: Account[] = [];
    try {
      ({ accounts: accountList, data: loadedData } = await this.env.loadAccountData(account));
      if (this.generation !== mine) return;
      this.env.keepHeldFigures();
      loadedData = await this.env.withStudentParticipant(account, loadedData);
    } catch (failure) {
      this.env.reportError(failure);
    }
    if (this.generation !== mine) return;
    const active = activeParticipants(loadedData);
    const selection = initialSelection(active, this.env.loadSelectedId());
    if (selection) this.env.saveSelectedId(selection);
    if (active.length === 0) this.env.go('members');
    this.set({
      accounts: accountList, data: loadedData, selectedId: selection, startFigures: undefined, history: true, loaded: true, earlier: undefined, records: undefined,
    });
  }

  /**
   * Reads the figures of the participant's earlier rounds, for a round that
   * starts while the history is not read; nothing to do once it is, or while
   * they are read or at hand.
   */
  readonly readEarlier = (participantId: string): void => {
    const { account, history, earlier } = this.current;
    if (!account || history || (earlier?.participantId === participantId && earlier.state !== 'missing')) return;
    const accountId = this.accountOf(participantId, account);
    const mine = this.generation;
    this.set({ earlier: { participantId, state: 'reading', figures: [], saved: [] } });
    void this.env
      .loadParticipantFigures(accountId, participantId)
      .catch(() => undefined)
      .then((figures) => {
        const now = this.current.earlier;
        if (this.generation !== mine || now?.participantId !== participantId || now.state !== 'reading') return;
        if (!figures) {
          this.set({ earlier: { ...now, state: 'missing' } });
          return;
        }
        // A round saved while they were read may be among them or not.
        const known = new Set(figures.map((f) => f.id));
        const savedSince = now.saved.filter((r) => !known.has(r.id)).map(historyFigures);
        this.set({ earlier: { ...now, state: 'ready', figures: [...savedSince, ...figures] } });
      });
  };

  /** The account whose files hold the participant's rounds: the signed-in one unless the data says otherwise. */
  private accountOf(participantId: string, account: Account): string {
    return activeParticipants(this.current.data).find((p) => p.id === participantId)?.accountId ?? account.id;
  }

  /** Reads the participant's records-view totals, unless they are read or at hand. */
  readonly readRecords = (participantId: string): void => {
    const { account, history, records } = this.current;
    if (!account || history || records?.participantId === participantId) return;
    const accountId = this.accountOf(participantId, account);
    const mine = this.generation;
    this.set({ records: { participantId, state: 'reading' } });
    void this.env
      .loadRecordsTally(accountId, participantId)
      .catch(() => undefined)
      .then((tally) => {
        const now = this.current.records;
        if (this.generation !== mine || now?.participantId !== participantId || now.state !== 'reading') return;
        this.set({ records: tally ? { participantId, state: 'ready', tally } : { participantId, state: 'missing' } });
      });
  };

  /** A round saved with the history unread joins the earlier rounds its participant's next result compares with. */
  private addEarlier(record: SessionRecord): void {
    const earlier = this.current.earlier;
    if (earlier?.participantId !== record.participantId || earlier.saved.some((r) => r.id === record.id)) return;
    // A round saved again after a reported failure may be among those read already.
    const known = earlier.state !== 'ready' || earlier.figures.some((f) => f.id === record.id);
    const figures = known ? earlier.figures : [historyFigures(record), ...earlier.figures];
    this.set({ earlier: { ...earlier, figures, saved: [record, ...earlier.saved] } });
  }

  /** Loads the account's data again; false when the account was signed out meanwhile and nothing was applied. */
  readonly reload = async (account: Account | undefined = this.current.account): Promise<boolean> => {
    if (!account) return false;
    const mine = this.generation;
    const result = await this.env.loadAccountData(account);
    if (this.generation !== mine) return false;
    this.set({ accounts: result.accounts, data: result.data });
    return true;
  };

  /**
   * Shows the account's data again after a change, as the page holds it: from
   * the summaries while home opened from them, else read whole. False when
   * the account was signed out meanwhile.
   */
  private async refresh(account: Account): Promise<boolean> {
    await this.historyRead; // a read of the sessions under way decides which
    if (this.current.history) return this.reload(account);
    const mine = this.generation;
    if (await this.showSummaries(account, mine)) return true;
    if (this.generation !== mine) return false;
    this.historyRead = this.readHistory(account, mine);
    await this.historyRead;
    return this.generation === mine;
  }

  readonly logout = async (): Promise<void> => {
    try {
      await this.env.signOut();
    } catch {
      return; // the account store has reported why; the user stays signed in
    }
    this.generation += 1;
    this.historyRead = undefined;
    this.set({ account: undefined, accounts: [], data: emptyTrainingData(), selectedId: '', loaded: true, earlier: undefined, records: undefined });
    this.env.go('home');
  };

  readonly selectParticipant = (id: string): void => {
    this.set({ selectedId: id });
    this.env.saveSelectedId(id);
    this.env.go((view) => (view === 'result' ? 'home' : view));
  };

  readonly add = (name: string, birthDate: string | undefined, gender: Gender): Promise<void> => {
    const { account } = this.current;
    return this.serially(async () => {
      if (!account) return;
      const created = await this.env.addParticipant(account, name, birthDate, gender);
      if (!(await this.refresh(account))) return;
      this.selectParticipant(created.id);
      this.env.go('home');
    });
  };

  /** Stores a finished record (save-time fields in place) and shows its result, whether or not it was stored. */
  readonly save = (record: SessionRecord): Promise<void> => {
    const { account, data, selectedId } = this.current;
    if (!account) return Promise.resolve();
    this.set({ session: record, saveFailed: false });
    const participant = activeParticipants(data).find((p) => p.id === selectedId);
    const target = participant?.accountId ?? account.id;
    const mine = this.generation;
    return this.serially(async () => {
      let failed = false;
      try {
        // A round saved before anything read the history leaves it unread
        // (the assessment's report needs none); home takes the summaries again.
        if (!this.current.history && !this.historyRead && (await this.env.appendUnread(record, target))) {
          this.addEarlier(record);
          this.set({ records: undefined }); // read again with the round
          await this.refresh(account);
        } else {
          const stored = await this.env.loadTrainingData(target);
          await this.env.appendSessionVerified(stored, record, target);
          await this.reload(account);
        }
        const current = this.env.loadPrescription(record.participantId);
        const progressed = current && updatePrescriptionProgress(current, record);
        if (progressed) this.env.savePrescription(progressed);
      } catch {
        failed = true; // the store has reported why through the banner
      }
      if (this.generation !== mine) return;
      this.set({ saveFailed: failed, resultFromRecords: false });
      this.env.go('result');
    });
  };

  /** Shows a stored record's result, with the way back to the records. */
  readonly openRecord = (record: SessionRecord): void => {
    this.set({ session: record, saveFailed: false, resultFromRecords: true });
    this.env.go('result');
  };

  /** Shows the result of a round listed from its figures: from the history when it is read, else its record is read first. */
  readonly openRound = (round: HistoryFigures): void => {
    const { account, data, history, earlier } = this.current;
    const held = (history ? data.sessions : earlier?.saved ?? []).find((s) => s.id === round.id);
    // Its result compares it with the participant's other rounds.
    if (!history) this.readEarlier(round.participantId);
    if (held) return this.openRecord(held);
    if (!account) return;
    const accountId = this.accountOf(round.participantId, account);
    const mine = this.generation;
    void this.env
      .loadRound(accountId, round)
      .then((record) => {
        if (!record) throw new Error(`训练记录 ${round.id} 不在账号 ${accountId} 的记录文件中`);
        if (this.generation === mine) this.openRecord(record);
      })
      .catch((failure: unknown) => this.env.reportError(failure));
  };

  readonly closeStorageIssue = (): void => this.set({ storageIssue: undefined });

  readonly setPlayMode = (mode: PlayMode): void => {
    this.set({ playMode: mode });
    this.env.savePlayMode(mode);
  };

  readonly setSmartTempo = (on: boolean): void => {
    this.set({ smartTempo: on });
    this.env.saveSmartTempo(on);
  };

  readonly setRhythmSoundMode = (mode: SoundMode): void => {
    this.set({ soundMode: mode });
    this.env.saveSoundMode(mode);
  };

  readonly setAudioVolumes = (volumes: AudioVolumes): void => {
    this.set({ audioVolumes: volumes });
    this.env.saveAudioVolumes(volumes);
  };

  /** A game's panel hands updater functions too; the stored copy follows every change. */
  readonly setGameConfig = (task: string, change: Change<unknown>): void => {
    const configs = this.current.gameConfigs;
    const next = typeof change === 'function' ? change(configs[task]) : change;
    this.env.saveGameConfig(task, next);
    this.set({ gameConfigs: { ...configs, [task]: next } });
  };
}
