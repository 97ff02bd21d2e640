import { useCallback, useEffect, useRef, useState } from 'react';

/** One item shown for a while: a new one replaces the old and restarts the timer. */
export function useTimedItem<T>(): [T | null, (item: T, ms: number) => void] {
  const [item, setItem] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const show = useCallback((next: T, ms: number) => {
    if (timer.current !== null) clearTimeout(timer.current);
    setItem(next);
    timer.current = setTimeout(() => {
      timer.current = null;
      setItem(null);
    }, ms);
  }, []);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  return [item, show];
}
