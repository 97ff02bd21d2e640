import { isRoundRunning, whenNoRound } from './roundActivity';

/** Longest stretch of work between two yields to the page. */
const SLICE_MS = 8;

/**
 * Calls `step` for each index below `count` in short slices between which the
 * page runs, so long work over a history holds nothing up. No slice runs while
 * a round plays (a round's count-in leaves room for them). Calls `done` after
 * the last step; returns a function that stops the work.
 */
export function inIdleSlices(count: number, step: (index: number) => void, done?: () => void): () => void {
  let next = 0;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const schedule = () => {
    if (!isRoundRunning()) timer = setTimeout(slice, 0);
    else
      void whenNoRound().then(() => {
        if (!stopped) schedule();
      });
  };
  const slice = () => {
    if (isRoundRunning()) {
      schedule();
      return;
    }
    const until = performance.now() + SLICE_MS;
    while (next < count && performance.now() < until) {
      step(next);
      next += 1;
    }
    if (next < count) schedule();
    else done?.();
  };
  schedule();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}

/** Runs `step` for each index below `count`, settling after the last. */
export type Each = (count: number, step: (index: number) => void) => Promise<void>;

/** Each step at once. */
export const atOnce: Each = async (count, step) => {
  for (let i = 0; i < count; i += 1) step(i);
};

/** The steps in idle slices (inIdleSlices): never while a round plays. */
export const betweenOtherWork: Each = (count, step) => new Promise((done) => void inIdleSlices(count, step, done));
