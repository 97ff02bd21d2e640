// The host's training files in memory, speaking the same commands: each
// account's log as JSON lines (oldest first), its meta object and the page's
// digests beside the log. A log's "bytes" are its lines here: logBytes and the
// digests' coverage count lines.
import type { NewestFirstPage } from '../hostShapes';
import type { PageQuery } from '../trainingSessionPages';
import type { SessionDigest, SetAsideLines, StoredAccount, TrainingFiles } from '../trainingFiles';
import type { FakeHost } from './fakeHost';

export interface FakeAccountFiles {
  lines: string[];
  meta: Record<string, unknown> | null;
  metaPrevious?: Record<string, unknown> | null;
}

/** The digests beside a log: each with the log length it was stored for; the last one's (or the file's) is what they cover. */
export interface FakeDigests {
  version: string;
  to: number;
  entries: Array<{ to: number; digest: unknown }>;
}

type Command =
  | 'read_training_account'
  | 'read_training_sessions'
  | 'append_training_session'
  | 'write_training_meta'
  | 'replace_training_account'
  | 'read_training_digests'
  | 'write_training_digests'
  | 'read_training_checkpoint'
  | 'write_training_checkpoint';

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/** A line the host would read as a record: a JSON object. */
function recordOf(line: string): Record<string, unknown> | undefined {
  try {
    const value: unknown = JSON.parse(line);
    return isObject(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

export class FakeTrainingFiles implements TrainingFiles {
  readonly accounts = new Map<string, FakeAccountFiles>();
  /** By account: kept apart from the accounts, as the host's file makes no account exist. */
  readonly digests = new Map<string, FakeDigests>();
  /** The page's figures beside each log, by account, with the log length they were made for. */
  readonly checkpoints = new Map<string, { version: string; to: number; value: unknown }>();
  legacy: { primary?: unknown; legacyOwnerAccountId?: string } | undefined;
  legacyDamaged = false;
  /** Makes the named command reject with the text (e.g. disk full). */
  readonly failures = new Map<Command, string>();
  /** Every command, in order, with its account id. */
  readonly calls: Array<{ command: Command; accountId: string }> = [];
  /** Set to end the log with half a line, as a crash mid-append leaves it. */
  tornTail: string | undefined;
  /** Set to have the next read report damaged lines it moved out of the log, as the host does. */
  setAside: SetAsideLines | undefined;

  constructor(accounts: Record<string, { sessions?: unknown[]; meta?: Record<string, unknown> | null }> = {}) {
    for (const [id, value] of Object.entries(accounts)) {
      this.accounts.set(id, { lines: [...(value.sessions ?? [])].reverse().map((s) => JSON.stringify(s)), meta: value.meta ?? null });
    }
  }

  /** How many times a command was called. */
  callsOf(command: Command): number {
    return this.calls.filter((c) => c.command === command).length;
  }

  /** Stored sessions of an account, newest first. */
  sessionsOf(accountId: string): Array<Record<string, unknown>> {
    return [...(this.accounts.get(accountId)?.lines ?? [])].reverse().map((l) => JSON.parse(l) as Record<string, unknown>);
  }

  private begin(command: Command, accountId: string): void {
    this.calls.push({ command, accountId });
    const failure = this.failures.get(command);
    if (failure !== undefined) throw failure;
  }

  private clone<T>(value: T): T {
    return JSON.parse(JSON.stringify(value)) as T;
  }

  private logBytesOf(accountId: string): number {
    return this.accounts.get(accountId)?.lines.length ?? 0;
  }

  /** How much of the log the account's digests cover; undefined without any. */
  private coveredBy(accountId: string): number | undefined {
    const file = this.digests.get(accountId);
    return file && (file.entries.at(-1)?.to ?? file.to);
  }

  async readAccount(accountId: string): Promise<StoredAccount> {
    this.begin('read_training_account', accountId);
    const files = this.accounts.get(accountId);
    const torn = this.tornTail !== undefined;
    this.tornTail = undefined;
    let setAside = this.setAside ?? null;
    this.setAside = undefined;
    // Damaged lines move out of the log, as the host moves them to a file beside it.
    const unreadable = files?.lines.flatMap((line, i) => (recordOf(line) ? [] : [{ line: i + 1, startedAt: null }])) ?? [];
    if (files && unreadable.length > 0) {
      this.digests.delete(accountId);
      files.lines = files.lines.filter((line) => recordOf(line));
      setAside = { file: `/data/training/${accountId}/sessions.damaged.jsonl`, lines: unreadable };
    }
    const legacyOpen = !files && this.legacy && (this.legacy.legacyOwnerAccountId ?? accountId) === accountId;
    const damaged = this.legacyDamaged;
    this.legacyDamaged = false;
    return {
      exists: files !== undefined,
      sessions: this.sessionsOf(accountId),
      meta: files?.meta ? this.clone(files.meta) : null,
      tornLineDropped: torn,
      setAside,
      legacy: legacyOpen ? this.clone(this.legacy!.primary ?? null) : null,
      legacyDamaged: damaged,
      logBytes: this.logBytesOf(accountId),
    };
  }

  /**
   * One newest-first page as the host answers it; a record's "byte" is its
   * line's index. Damaged lines are passed over, not moved.
   */
  async readPage(accountId: string, query: PageQuery): Promise<NewestFirstPage> {
    this.begin('read_training_sessions', accountId);
    const files = this.accounts.get(accountId);
    const lines = files?.lines ?? [];
    const sessions: unknown[] = [];
    let cursor = query.beforeByte ?? lines.length;
    while (cursor > 0 && sessions.length < query.limit) {
      cursor -= 1;
      const record = recordOf(lines[cursor]);
      if (!record) continue;
      if (query.participantId !== undefined && record.participantId !== query.participantId) continue;
      if (query.task !== undefined && record.task !== query.task) continue;
      if (query.id !== undefined && record.id !== query.id) continue;
      const fields = query.fields;
      sessions.push(fields ? Object.fromEntries(Object.entries(record).filter(([key]) => fields.includes(key))) : record);
    }
    const page: NewestFirstPage = { sessions, nextBefore: cursor > 0 ? cursor : null };
    return query.withMeta ? { ...page, meta: files?.meta ? this.clone(files.meta) : null } : page;
  }

  async appendSession(accountId: string, session: unknown, digest?: SessionDigest): Promise<number> {
    this.begin('append_training_session', accountId);
    if (digest !== undefined && !isObject(digest.value)) throw '训练摘要格式无效';
    const files = this.accounts.get(accountId) ?? { lines: [], meta: null };
    const before = files.lines.length;
    files.lines.push(JSON.stringify(session));
    this.accounts.set(accountId, files);
    // Digests behind the log, or of other code, stay as they are: only a file that covered it is extended.
    const file = this.digests.get(accountId);
    if (digest !== undefined && file?.version === digest.version && this.coveredBy(accountId) === before) {
      file.entries.push({ to: files.lines.length, digest: this.clone(digest.value) });
    }
    return files.lines.length;
  }

  /** The digests in stored order when they are of `version` and cover the whole log; else null. */
  async readDigests(accountId: string, version: string): Promise<unknown[] | null> {
    this.begin('read_training_digests', accountId);
    const file = this.digests.get(accountId);
    if (!file || file.version !== version || this.coveredBy(accountId) !== this.logBytesOf(accountId)) return null;
    return file.entries.map((entry) => this.clone(entry.digest));
  }

  /** As readDigests, with what they cover; with `from`, those from the last one stored for a log that long. */
  async readDigestsFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[] | null; to?: number }> {
    const all = await this.readDigests(accountId, version);
    const entries = this.digests.get(accountId)?.entries ?? [];
    const start = from === undefined ? 0 : entries.map((entry) => entry.to).lastIndexOf(from);
    if (!all || start < 0) return { digests: null };
    return { digests: all.slice(start), to: this.logBytesOf(accountId) };
  }

  /** `count` of the digests after the first `skip`, with what they cover and how many there are. */
  async readDigestsPart(accountId: string, version: string, skip = 0, count = Infinity): Promise<{ digests: unknown[] | null; to?: number; total?: number }> {
    const all = await this.readDigests(accountId, version);
    if (!all) return { digests: null };
    return { digests: all.slice(skip, skip + count), to: this.logBytesOf(accountId), total: all.length };
  }

  async readCheckpoint(accountId: string, version: string): Promise<{ to: number; value: unknown } | null> {
    this.begin('read_training_checkpoint', accountId);
    const file = this.checkpoints.get(accountId);
    return file && file.version === version && file.to <= this.logBytesOf(accountId) ? { to: file.to, value: this.clone(file.value) } : null;
  }

  async writeCheckpoint(accountId: string, version: string, logBytes: number, value: unknown): Promise<boolean> {
    this.begin('write_training_checkpoint', accountId);
    if (logBytes > this.logBytesOf(accountId)) return false;
    this.checkpoints.set(accountId, { version, to: logBytes, value: this.clone(value) });
    return true;
  }

  /** Replaces the digests; false (nothing written) when the log is not `logBytes` long. */
  async writeDigests(accountId: string, version: string, logBytes: number, digests: unknown[]): Promise<boolean> {
    this.begin('write_training_digests', accountId);
    if (!Array.isArray(digests) || !digests.every(isObject)) throw '训练摘要格式无效';
    if (logBytes !== this.logBytesOf(accountId)) return false;
    this.digests.set(accountId, { version, to: logBytes, entries: digests.map((digest) => ({ to: logBytes, digest: this.clone(digest) })) });
    return true;
  }

  async writeMeta(accountId: string, meta: Record<string, unknown>): Promise<void> {
    this.begin('write_training_meta', accountId);
    const files = this.accounts.get(accountId) ?? { lines: [], meta: null };
    files.metaPrevious = files.meta;
    files.meta = this.clone(meta);
    this.accounts.set(accountId, files);
  }

  async replaceAccount(accountId: string, sessions: unknown[], meta: Record<string, unknown>, adoptLegacy = false): Promise<void> {
    this.begin('replace_training_account', accountId);
    if (adoptLegacy) {
      if (!this.legacy) throw '旧版训练数据文件不存在';
      if ((this.legacy.legacyOwnerAccountId ?? accountId) !== accountId) throw '旧版训练数据已由其他账号接收';
      this.legacy.legacyOwnerAccountId = accountId;
    }
    const previous = this.accounts.get(accountId)?.meta ?? null;
    this.digests.delete(accountId);
    this.checkpoints.delete(accountId);
    this.accounts.set(accountId, {
      lines: [...sessions].reverse().map((s) => JSON.stringify(s)),
      meta: this.clone(meta),
      metaPrevious: previous,
    });
  }

  /** Answers the nine commands on a fake host, as the shell would. */
  install(host: FakeHost): this {
    type Args = {
      accountId: string;
      session?: unknown;
      digest?: unknown;
      digestVersion?: string;
      meta?: Record<string, unknown>;
      sessions?: unknown[];
      adoptLegacy?: boolean;
      version?: string;
      logBytes?: number;
      digests?: unknown[];
      from?: number;
      skip?: number;
      count?: number;
      value?: unknown;
    };
    host.handle('read_training_account', (args) => this.readAccount((args as Args).accountId));
    host.handle('read_training_sessions', (args) => this.readPage((args as Args).accountId, args as PageQuery));
    host.handle('append_training_session', (args) => {
      const a = args as Args;
      const digest = a.digest === undefined ? undefined : { version: a.digestVersion ?? '', value: a.digest };
      return this.appendSession(a.accountId, a.session, digest).then((logBytes) => ({ verified: true, tornLineDropped: false, logBytes }));
    });
    host.handle('read_training_digests', (args) => {
      const a = args as Args;
      if (a.skip !== undefined || a.count !== undefined) return this.readDigestsPart(a.accountId, a.version!, a.skip, a.count);
      return this.readDigestsFrom(a.accountId, a.version!, a.from);
    });
    host.handle('read_training_checkpoint', (args) => {
      const a = args as Args;
      return this.readCheckpoint(a.accountId, a.version!).then((checkpoint) => ({ checkpoint }));
    });
    host.handle('write_training_checkpoint', (args) => {
      const a = args as Args;
      return this.writeCheckpoint(a.accountId, a.version!, a.logBytes!, a.value).then((written) => ({ written }));
    });
    host.handle('write_training_digests', (args) => {
      const a = args as Args;
      return this.writeDigests(a.accountId, a.version!, a.logBytes!, a.digests!).then((written) => ({ written }));
    });
    host.handle('write_training_meta', (args) => this.writeMeta((args as Args).accountId, (args as Args).meta!).then(() => null));
    host.handle('replace_training_account', (args) => {
      const a = args as Args;
      return this.replaceAccount(a.accountId, a.sessions!, a.meta!, a.adoptLegacy).then(() => null);
    });
    return this;
  }
}
