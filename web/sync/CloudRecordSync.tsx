import { useEffect } from 'react';
import { listAccounts } from '../accounts/accountStore';
import { hasAcceptedAgreement } from '../accounts/agreement';
import { isRoundRunning } from '../lib/roundActivity';
import { scoreSession } from '../records/sessionScoring';
import { loadUnsentTrainingData } from '../records/trainingData';
import { postJson } from './postJson';
import { recordTaskNames } from './recordTaskNames';
import { syncRecordsOnce, type SyncDependencies } from './syncRecordsOnce';
import { syncedSessionStore } from './syncedSessionStore';
import { getUploadToken } from './uploadToken';

export const SYNC_INTERVAL_MS = 120_000;

export function syncDependencies(server: string, appVersion: string): SyncDependencies {
  return {
    server,
    appVersion,
    consented: hasAcceptedAgreement,
    roundRunning: isRoundRunning,
    getToken: getUploadToken,
    accounts: listAccounts,
    data: (accountIds, sent) => loadUnsentTrainingData(accountIds, (id) => sent.has(id)),
    taskName: recordTaskNames,
    score: scoreSession,
    synced: syncedSessionStore,
    post: postJson,
  };
}

// One pass at a time for the whole page, not per mounting: strict mode mounts
// twice, and two passes side by side would both send the same unsent sessions.
let passRunning = false;

function startPass(server: string, appVersion: string): void {
  if (passRunning) return;
  passRunning = true;
  void syncRecordsOnce(syncDependencies(server, appVersion))
    .catch(() => undefined)
    .finally(() => {
      passRunning = false;
    });
}

/** Uploads new training sessions at mount and every two minutes; renders nothing. */
export default function CloudRecordSync({ server, appVersion }: { server: string; appVersion: string }) {
  useEffect(() => {
    if (!server) return;
    startPass(server, appVersion);
    const timer = window.setInterval(() => startPass(server, appVersion), SYNC_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [server, appVersion]);
  return null;
}
