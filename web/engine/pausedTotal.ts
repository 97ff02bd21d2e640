// Page-wide total of resumed pauses since the current round began, read by
// the session save after the round. Importers see a live, read-only value.

export let pausedTotalMs = 0;

export function resetPausedTotal(): void {
  pausedTotalMs = 0;
}

export function addPausedTime(ms: number): void {
  if (Number.isFinite(ms) && ms > 0) pausedTotalMs += ms;
}
