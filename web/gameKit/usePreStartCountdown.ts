import { useEffect, useState } from 'react';
import { markCountIn } from '../lib/roundActivity';

const START = 3;
const STEP_MS = 800;

/**
 * 3, 2, 1 in 800 ms steps before a built-in game starts its engine; then 0 for
 * good. Background work held back during a round may go on while it counts.
 */
export function usePreStartCountdown(): number {
  const [value, setValue] = useState(START);
  const counting = value > 0;
  useEffect(() => {
    if (!counting) return undefined;
    return markCountIn();
  }, [counting]);
  useEffect(() => {
    if (value <= 0) return undefined;
    const timer = setTimeout(() => setValue((v) => v - 1), STEP_MS);
    return () => clearTimeout(timer);
  }, [value]);
  return value;
}
