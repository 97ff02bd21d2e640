// Whether a round (a game or the assessment) is on screen, for background
// work that must not compete with it.

let open = 0;
let waiting: Array<() => void> = [];

/** Marks a round as running until the returned function is called (once is enough). */
export function markRoundRunning(): () => void {
  open += 1;
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    open -= 1;
    if (open > 0) return;
    const resumed = waiting;
    waiting = [];
    for (const resume of resumed) resume();
  };
}

export function isRoundRunning(): boolean {
  return open > 0;
}

/** Resolves once no round is running: at once when none is. */
export function whenNoRound(): Promise<void> {
  return open === 0 ? Promise.resolve() : new Promise((resume) => waiting.push(resume));
}
