// Whether a round (a game or the assessment) is on screen, for background
// work that must not compete with it.

let open = 0;
let countingIn = 0;
let waiting: Array<() => void> = [];

// A round counting in before its beats draws a number and plays nothing, so
// background work may go on meanwhile.
const playing = () => open > countingIn;

function resumeIfIdle(): void {
  if (playing()) return;
  const resumed = waiting;
  waiting = [];
  for (const resume of resumed) resume();
}

/** Calls `end` once, however often the returned function is called. */
function once(end: () => void): () => void {
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    end();
    resumeIfIdle();
  };
}

/** Marks a round as running until the returned function is called (once is enough). */
export function markRoundRunning(): () => void {
  open += 1;
  return once(() => (open -= 1));
}

/** Marks a round's count-in, the numbers before its engine starts, until the returned function is called. */
export function markCountIn(): () => void {
  countingIn += 1;
  resumeIfIdle();
  return once(() => (countingIn -= 1));
}

export function isRoundRunning(): boolean {
  return playing();
}

/** Resolves once no round is running: at once when none is. */
export function whenNoRound(): Promise<void> {
  return playing() ? new Promise((resume) => waiting.push(resume)) : Promise.resolve();
}
