// Whether a training round or an assessment is being played. Background work
// that would compete with the round's timing (the upload pass) waits for it.

let active = false;

export function setRoundActive(value: boolean): void {
  active = value;
}

export function isRoundActive(): boolean {
  return active;
}
