// The host's training files in memory, speaking the same commands: each
// account's log as JSON lines (oldest first) and its meta object.
import type { NewestFirstPage } from '../hostShapes';
import type { PageQuery } from '../trainingSessionPages';
import type { SetAsideLines, StoredAccount, TrainingFiles } from '../trainingFiles';
import type { FakeHost } from './fakeHost';

export interface FakeAccountFiles {
  lines: string[];
  meta: Record<string, unknown> | null;
  metaPrevious?: Record<string, unknown> | null;
}

type Command = 'read_training_account' | 'read_training_sessions' | 'append_training_session' | 'write_training_meta' | 'replace_training_account';

/** A line the host would read as a record: a JSON object. */
function recordOf(line: string): Record<string, unknown> | undefined {
  try {
    const value: unknown = JSON.parse(line);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;
  } catch {
    return undefined;
  }
}

export class FakeTrainingFiles implements TrainingFiles {
  readonly accounts = new Map<string, FakeAccountFiles>();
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
      const fields = query.fields;
      sessions.push(fields ? Object.fromEntries(Object.entries(record).filter(([key]) => fields.includes(key))) : record);
    }
    const page: NewestFirstPage = { sessions, nextBefore: cursor > 0 ? cursor : null };
    return query.withMeta ? { ...page, meta: files?.meta ? this.clone(files.meta) : null } : page;
  }

  async appendSession(accountId: string, session: unknown): Promise<void> {
    this.begin('append_training_session', accountId);
    const files = this.accounts.get(accountId) ?? { lines: [], meta: null };
    files.lines.push(JSON.stringify(session));
    this.accounts.set(accountId, files);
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
    this.accounts.set(accountId, {
      lines: [...sessions].reverse().map((s) => JSON.stringify(s)),
      meta: this.clone(meta),
      metaPrevious: previous,
    });
  }

  /** Answers the five commands on a fake host, as the shell would. */
  install(host: FakeHost): this {
    type Args = { accountId: string; session?: unknown; meta?: Record<string, unknown>; sessions?: unknown[]; adoptLegacy?: boolean };
    host.handle('read_training_account', (args) => this.readAccount((args as Args).accountId));
    host.handle('read_training_sessions', (args) => this.readPage((args as Args).accountId, args as PageQuery));
    host.handle('append_training_session', (args) => this.appendSession((args as Args).accountId, (args as Args).session).then(() => ({ verified: true })));
    host.handle('write_training_meta', (args) => this.writeMeta((args as Args).accountId, (args as Args).meta!).then(() => null));
    host.handle('replace_training_account', (args) => {
      const a = args as Args;
      return this.replaceAccount(a.accountId, a.sessions!, a.meta!, a.adoptLegacy).then(() => null);
    });
    return this;
  }
}
