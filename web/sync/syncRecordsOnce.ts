// One upload pass: every local account's unsent sessions of students with a
// phone, in packages of 50 per participant, each session sent until accepted.
import type { Account } from '../accounts/authTypes';
import type { SessionMetrics, SessionRecord } from '../records/trainingTypes';
import type { SessionIndex, UnsentSessions } from '../records/unsentSessions';
import type { PostJson } from './postJson';
import { buildRhythmPackage } from './rhythmPackage';
import type { SyncedSessionStore } from './syncedSessionStore';

export const SYNC_BATCH_SIZE = 50;
export const UPLOAD_PATH = '/api/records/upload';
export const NETWORK_UNAVAILABLE = '网络不可用';

export interface SyncResult {
  uploaded: number;
  pending: number;
  noPhone: number;
  error: string | null;
}

export interface SyncDependencies {
  server: string;
  appVersion: string;
  /** Whether the agreement (whose privacy text describes the upload) was accepted on this device. */
  consented: () => boolean;
  /** Whether a round is being played: no pass then. */
  roundRunning: () => boolean;
  getToken: () => string | null | undefined | Promise<string | null | undefined>;
  accounts: () => Promise<Account[]>;
  /**
   * The accounts' sessions `wanted` takes, a batch at a time. `storedIds`
   * names every stored session, sent or not, when every account could be read
   * whole; without it no sent id is forgotten.
   */
  unsent: (accountIds: string[], wanted: (session: SessionIndex) => boolean) => Promise<UnsentSessions>;
  taskName: (taskId: string) => string | undefined;
  score: (session: SessionRecord) => SessionMetrics;
  synced: SyncedSessionStore;
  post: PostJson;
}

export function uploadUrl(server: string): string {
  return `${server.endsWith('/') ? server.slice(0, -1) : server}${UPLOAD_PATH}`;
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

function isRhythmSession(s: SessionIndex): boolean {
  return typeof s.task === 'string' && s.task.startsWith('rhythm') && s.recordKind !== 'quickExperience';
}

/** The one place a pass reads training data: rhythm sessions the service has not accepted yet. */
export function readUnsentSessions(unsent: SyncDependencies['unsent'], accountIds: string[], uploaded: ReadonlySet<string>): Promise<UnsentSessions> {
  // Decided now: ids accepted during the pass change nothing about what it reads.
  return unsent(accountIds, (s) => isRhythmSession(s) && !uploaded.has(s.id));
}

/**
 * Drops accepted ids whose sessions are gone, so the list does not grow for
 * ever. Nothing is dropped unless every account was read whole, nor when no
 * session was read at all: a session missing from a recovery copy is still
 * stored, and must not look new once its account reads again.
 */
function pruneUploaded(uploaded: Set<string>, storedIds: ReadonlySet<string> | undefined, synced: SyncedSessionStore): Set<string> {
  if (!storedIds || storedIds.size === 0) return uploaded;
  const kept = new Set([...uploaded].filter((id) => storedIds.has(id)));
  if (kept.size === uploaded.size) return uploaded;
  try {
    synced.save(kept);
  } catch {
    // Pruning is housekeeping; the next pass tries again.
  }
  return kept;
}

export async function syncRecordsOnce(deps: SyncDependencies): Promise<SyncResult> {
  const result: SyncResult = { uploaded: 0, pending: 0, noPhone: 0, error: null };
  if (!deps.server || !deps.consented() || deps.roundRunning()) return result;
  const token = await deps.getToken();
  if (!token) return result;

  const accounts = await deps.accounts();
  const stored = deps.synced.load();
  const read = await readUnsentSessions(deps.unsent, accounts.map((a) => a.id), stored);
  const uploaded = pruneUploaded(stored, read.storedIds, deps.synced);
  const phones = new Map<string, string>();
  for (const account of accounts) {
    if (account.role === 'student' && account.phone) phones.set(account.id, account.phone);
  }
  const url = uploadUrl(deps.server);

  for (const participant of read.participants) {
    const unsent = read.countOf(participant.id);
    if (unsent === 0) continue;
    const phone = participant.accountId ? phones.get(participant.accountId) : undefined;
    if (phone === undefined) {
      result.noPhone += unsent;
      continue;
    }
    for await (const sessions of read.batchesOf(participant.id, SYNC_BATCH_SIZE)) {
      let pkg;
      try {
        pkg = buildRhythmPackage({
          participant,
          phone,
          sessions,
          product: 'rhythm',
          appVersion: deps.appVersion,
          taskName: deps.taskName,
          score: deps.score,
        });
      } catch (failure) {
        result.error = messageOf(failure);
        continue;
      }
      const count = pkg.records.length;
      if (count === 0) continue;
      // A round started meanwhile: what is left goes with a later pass.
      if (deps.roundRunning()) return result;
      const body = JSON.stringify({ consent: true, accessToken: token, package: pkg });
      let status: number;
      try {
        ({ status } = await deps.post(url, body));
      } catch {
        result.pending += count;
        result.error = NETWORK_UNAVAILABLE;
        return result;
      }
      if (status < 200 || status > 299) {
        result.pending += count;
        result.error = `服务器 ${status}`;
        if (status === 401 || status === 403) return result;
        continue;
      }
      for (const record of pkg.records) uploaded.add(record.localId);
      try {
        deps.synced.save(uploaded);
      } catch {
        result.pending += count;
        result.error = NETWORK_UNAVAILABLE;
        return result;
      }
      result.uploaded += count;
    }
  }
  return result;
}
