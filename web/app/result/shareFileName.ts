// The share card's file name.

const FORBIDDEN = /[\\/:*?"<>|]/g;
// Unicode category Cc
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/g; // eslint-disable-line no-control-regex
const MAX_UNITS = 48;

/** A text usable as part of a file name: reserved and control characters become "_", at most 48 UTF-16 units. */
export function sanitizeFileName(text: string): string {
  const cut = text.replace(FORBIDDEN, '_').replace(CONTROL, '_').slice(0, MAX_UNITS);
  // never leave half of a surrogate pair: the host cannot encode it as a path
  return /[\ud800-\udbff]$/.test(cut) ? cut.slice(0, -1) : cut;
}

/** "{name}-{game}-{M}月{D}日.png", from the round's local start date. */
export function shareCardFileName(participantName: string, gameName: string, startedAt: string): string {
  const day = new Date(startedAt);
  return `${sanitizeFileName(participantName)}-${gameName}-${day.getMonth() + 1}月${day.getDate()}日.png`;
}
