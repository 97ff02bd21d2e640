import { useEffect, useRef, useState } from 'react';
import type { Account } from '../accounts/accountStore';
import type { BoardRecords } from './boardRecords';

export type BoardLoad =
  | { state: 'reading' }
  | { state: 'ready'; records: BoardRecords }
  | { state: 'failed' }
  /** Only the whole history gives the figures exactly. */
  | { state: 'whole' };

const reading: BoardLoad = { state: 'reading' };

/**
 * The leaderboard's records, read afresh each time `account` is given (the
 * view opens) for the participant selected then; nothing is read without it.
 */
export function useBoardRecords(
  account: Account | undefined,
  selectedId: string,
  load: (account: Account, selectedId: string) => Promise<BoardRecords | undefined>,
): BoardLoad {
  const [result, setResult] = useState<BoardLoad>(reading);
  // The choices are fixed when the view opens: a later selection does not read again.
  const selected = useRef(selectedId);
  useEffect(() => {
    selected.current = selectedId;
  });
  useEffect(() => {
    if (!account) return undefined;
    let live = true;
    load(account, selected.current).then(
      (records) => live && setResult(records ? { state: 'ready', records } : { state: 'whole' }),
      (failure: unknown) => {
        console.error('排行榜记录读取失败：', failure);
        if (live) setResult({ state: 'failed' });
      },
    );
    return () => {
      live = false;
      setResult(reading);
    };
  }, [account, load]);
  return account ? result : reading;
}
