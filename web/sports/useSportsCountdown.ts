import { useEffect, useState } from 'react';

export const COUNTDOWN_STEP_MS = 800;

/** 3, 2, 1 and then 0 for good, one step every 800 ms from mount. */
export function useSportsCountdown(): number {
  const [count, setCount] = useState(3);
  useEffect(() => {
    if (count <= 0) return undefined;
    const timer = setTimeout(() => setCount((c) => c - 1), COUNTDOWN_STEP_MS);
    return () => clearTimeout(timer);
  }, [count]);
  return count;
}
