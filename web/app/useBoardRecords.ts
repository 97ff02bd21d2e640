import { useEffect, useMemo, useRef } from 'react';
import type { Account } from '../accounts/accountStore';
import type { BoardRecords } from './boardRecords';
import { useLogRead, type LogRead } from './useLogRead';

export type BoardLoad = LogRead<BoardRecords>;

/**
 * The leaderboard's records, read afresh each time `account` is given (the
 * view opens) for the participant selected then; nothing is read without it.
 */
export function useBoardRecords(
  account: Account | undefined,
  selectedId: string,
  load: (account: Account, selectedId: string) => Promise<BoardRecords | undefined>,
): BoardLoad {
  // The choices are fixed when the view opens: a later selection does not read again.
  const selected = useRef(selectedId);
  useEffect(() => {
    selected.current = selectedId;
  });
  const read = useMemo(() => account && (() => load(account, selected.current)), [account, load]);
  return useLogRead(read, '排行榜记录读取失败：');
}
