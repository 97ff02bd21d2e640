// One upload pass: every local account's unsent sessions of students with a
// phone, in packages of 50 per participant, each session sent until accepted.
import type { Account } from '../frame/authTypes';
import type { Participant, SessionMetrics, SessionRecord, TrainingData } from '../frame/trainingTypes';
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
  getToken: () => string | null | undefined | Promise<string | null | undefined>;
  accounts: () => Promise<Account[]>;
  /** The accounts' data; sessions in `sent` may be left out (they are never sent again). */
  data: (accountIds: string[], sent: ReadonlySet<string>) => Promise<TrainingData>;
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

function unsentSessions(participant: Participant, sessions: SessionRecord[], uploaded: Set<string>): SessionRecord[] {
  return sessions.filter(
    (s) =>
      s.participantId === participant.id &&
      typeof s.task === 'string' &&
      s.task.startsWith('rhythm') &&
      s.recordKind !== 'quickExperience' &&
      !uploaded.has(s.id),
  );
}

export async function syncRecordsOnce(deps: SyncDependencies): Promise<SyncResult> {
  const result: SyncResult = { uploaded: 0, pending: 0, noPhone: 0, error: null };
  if (!deps.server) return result;
  const token = await deps.getToken();
  if (!token) return result;

  const accounts = await deps.accounts();
  const uploaded = deps.synced.load();
  const data = await deps.data(
    accounts.map((a) => a.id),
    uploaded,
  );
  const phones = new Map<string, string>();
  for (const account of accounts) {
    if (account.role === 'student' && account.phone) phones.set(account.id, account.phone);
  }
  const url = uploadUrl(deps.server);

  for (const participant of data.participants) {
    const unsent = unsentSessions(participant, data.sessions, uploaded);
    if (unsent.length === 0) continue;
    const phone = participant.accountId ? phones.get(participant.accountId) : undefined;
    if (phone === undefined) {
      result.noPhone += unsent.length;
      continue;
    }
    for (let start = 0; start < unsent.length; start += SYNC_BATCH_SIZE) {
      let pkg;
      try {
        pkg = buildRhythmPackage({
          participant,
          phone,
          sessions: unsent.slice(start, start + SYNC_BATCH_SIZE),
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
