import { useCallback, useEffect, useRef } from 'react';
import { markRoundRunning } from '../lib/roundActivity';

/**
 * Marks a round as running while `inRound` holds; the function answered ends
 * the mark early, once the round is over but still on screen (while it is
 * saved, which may wait on work the mark holds back).
 */
export function useRoundMark(inRound: boolean): () => void {
  const end = useRef<() => void>(undefined);
  useEffect(() => {
    if (!inRound) return undefined;
    end.current = markRoundRunning();
    return end.current;
  }, [inRound]);
  return useCallback(() => end.current?.(), []);
}
