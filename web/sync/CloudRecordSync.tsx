import { useEffect } from 'react';
import { listAccounts } from '../accounts/accountStore';
import { hasAcceptedAgreement } from '../accounts/agreement';
import { isRoundRunning } from '../lib/roundActivity';
import { loadUnsentSessions } from '../records/trainingData';
import { postJson } from './postJson';
import { syncRecordsOnce, type SyncDependencies } from './syncRecordsOnce';
import { syncedSessionStore } from './syncedSessionStore';
import { getUploadToken } from './uploadToken';

export const SYNC_INTERVAL_MS = 120_000;

/** How the program names and scores its tasks for upload; the entry hands over the games' own. */
export type UploadTasks = Pick<SyncDependencies, 'taskName' | 'score'>;

export function syncDependencies(server: string, appVersion: string, tasks: UploadTasks): SyncDependencies {
  return {
    server,
    appVersion,
    consented: hasAcceptedAgreement,
    roundRunning: isRoundRunning,
    getToken: getUploadToken,
    accounts: listAccounts,
    unsent: (accountIds, wanted) => loadUnsentSessions(accountIds, wanted),
    taskName: tasks.taskName,
    score: tasks.score,
    synced: syncedSessionStore,
    post: postJson,
  };
}

// One pass at a time for the whole page, not per mounting: strict mode mounts
// twice, and two passes side by side would both send the same unsent sessions.
let passRunning = false;

function startPass(server: string, appVersion: string, tasks: UploadTasks): void {
  if (passRunning) return;
  passRunning = true;
  void syncRecordsOnce(syncDependencies(server, appVersion, tasks))
    .catch(() => undefined)
    .finally(() => {
      passRunning = false;
    });
}

/** Uploads new training sessions at mount and every two minutes; renders nothing. */
export default function CloudRecordSync({ server, appVersion, tasks }: { server: string; appVersion: string; tasks: UploadTasks }) {
  useEffect(() => {
    if (!server) return;
    startPass(server, appVersion, tasks);
    const timer = window.setInterval(() => startPass(server, appVersion, tasks), SYNC_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [server, appVersion, tasks]);
  return null;
}
