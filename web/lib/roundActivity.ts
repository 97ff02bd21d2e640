// Whether a round (a game or the assessment) is on screen, for background
// work that must not compete with it.

let open = 0;

/** Marks a round as running until the returned function is called (once is enough). */
export function markRoundRunning(): () => void {
  open += 1;
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    open -= 1;
  };
}

export function isRoundRunning(): boolean {
  return open > 0;
}
