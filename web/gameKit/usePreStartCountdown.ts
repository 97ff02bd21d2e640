import { useEffect, useState } from 'react';

const START = 3;
const STEP_MS = 800;

/** 3, 2, 1 in 800 ms steps before a built-in game starts its engine; then 0 for good. */
export function usePreStartCountdown(): number {
  const [value, setValue] = useState(START);
  useEffect(() => {
    if (value <= 0) return undefined;
    const timer = setTimeout(() => setValue((v) => v - 1), STEP_MS);
    return () => clearTimeout(timer);
  }, [value]);
  return value;
}
