import { useEffect, useState } from 'react';

export type LogRead<T> =
  | { state: 'reading' }
  | { state: 'ready'; records: T }
  | { state: 'failed' }
  /** Only the whole history gives the figures exactly. */
  | { state: 'whole' };

const reading = { state: 'reading' } as const;

/**
 * What `read` gives from the newest part of the logs, read afresh whenever a
 * new `read` is handed in; nothing is read without one. A failure is logged
 * with `failureText`.
 */
export function useLogRead<T>(read: (() => Promise<T | undefined>) | undefined, failureText: string): LogRead<T> {
  // Each result keeps the read it answers, so a new read never shows an older one's.
  const [result, setResult] = useState<{ of?: () => Promise<T | undefined>; load: LogRead<T> }>({ load: reading });
  useEffect(() => {
    if (!read) return undefined;
    let live = true;
    read().then(
      (records) => live && setResult({ of: read, load: records ? { state: 'ready', records } : { state: 'whole' } }),
      (failure: unknown) => {
        console.error(failureText, failure);
        if (live) setResult({ of: read, load: { state: 'failed' } });
      },
    );
    return () => {
      live = false;
    };
  }, [read, failureText]);
  return read && result.of === read ? result.load : reading;
}
