// Starting a game while the history is not loaded: its start is taken from
// the rounds the logs' ends give (in the shell), else once the whole history
// is read. A prescribed item's settings are laid over the start either way.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { Account } from '../accounts/accountStore';
import { isDesktopShell } from '../host/bridge';
import type { SessionRecord } from '../records/trainingTypes';
import type { LevelProgress } from './levels';
import type { PrescriptionItem } from './prescriptions';
import { loadAccountTaskStartRecords } from './rootData';
import { useLogRead } from './useLogRead';

export interface PendingStart {
  task: string;
  participantId: string;
  item?: PrescriptionItem;
}

/** The level map a start read from the summaries, for the settings view until the history is loaded. */
export interface StartRounds {
  task: string;
  participantId: string;
  levels: LevelProgress;
}

export interface PendingStartState {
  begin: (start: PendingStart) => void;
  /** A start is waiting for its rounds. */
  pending: boolean;
  /** The start waits for the whole history: outside the shell, or when the logs could not give its rounds. */
  needsWhole: boolean;
  startRounds: StartRounds | undefined;
}

export function usePendingStart(
  account: Account | undefined,
  history: boolean,
  participantSessions: SessionRecord[],
  apply: (start: PendingStart, sessions: SessionRecord[]) => void,
): PendingStartState {
  const [pending, setPending] = useState<PendingStart>();
  const [startRounds, setStartRounds] = useState<StartRounds>();
  const read = useMemo(
    () =>
      pending && account && !history && isDesktopShell()
        ? () => loadAccountTaskStartRecords(account, pending.participantId, pending.task)
        : undefined,
    [pending, account, history],
  );
  const fromLogs = useLogRead(read, '训练开始记录读取失败：');
  const applyNow = useRef(apply);
  applyNow.current = apply;
  useEffect(() => {
    if (!pending) return;
    if (history) {
      setPending(undefined);
      applyNow.current(pending, participantSessions);
    } else if (fromLogs.state === 'ready') {
      setPending(undefined);
      setStartRounds({ task: pending.task, participantId: pending.participantId, levels: fromLogs.records.levels });
      applyNow.current(pending, fromLogs.records.freeRounds);
    }
  }, [pending, history, fromLogs, participantSessions]);
  return {
    begin: setPending,
    pending: pending !== undefined,
    needsWhole: pending !== undefined && (read === undefined || fromLogs.state === 'whole' || fromLogs.state === 'failed'),
    startRounds,
  };
}
