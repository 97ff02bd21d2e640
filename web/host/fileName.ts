// File names offered to the save dialog or a download link come from user
// data (participant names, dates); keep them to one plain name on every system.

const FORBIDDEN = new Set(['<', '>', ':', '"', '/', '\\', '|', '?', '*']);
const RESERVED_DEVICE = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;
const MAX_LENGTH = 120;

function isControl(code: number): boolean {
  return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

/** Reserved and control characters (Unicode category Cc) each become "_". */
function replaceUnsafe(text: string): string {
  let cleaned = '';
  for (const ch of text) cleaned += FORBIDDEN.has(ch) || isControl(ch.codePointAt(0) ?? 0) ? '_' : ch;
  return cleaned;
}

const PART_UNITS = 48;

/**
 * A piece of user text (a participant's name) made fit to stand inside a file
 * name: unsafe characters become "_", and it keeps at most 48 UTF-16 units,
 * never half of a surrogate pair (the host could not encode it as a path).
 */
export function fileNamePart(text: string): string {
  const cut = replaceUnsafe(text).slice(0, PART_UNITS);
  return /[\ud800-\udbff]$/.test(cut) ? cut.slice(0, -1) : cut;
}

/**
 * A safe single file name: no path separators or characters Windows refuses,
 * no control characters, no leading dots or trailing dots and blanks, no
 * device names, at most 120 characters with the extension kept.
 */
export function safeFileName(name: string, fallback = 'file'): string {
  let cleaned = replaceUnsafe(name.normalize('NFC'));
  cleaned = cleaned.replace(/^[\s.]+/u, '').replace(/[\s.]+$/u, '');
  if (cleaned === '' || /^_+$/.test(cleaned)) cleaned = fallback;

  const dot = cleaned.lastIndexOf('.');
  const hasExtension = dot > 0 && cleaned.length - dot <= 10;
  let base = hasExtension ? cleaned.slice(0, dot) : cleaned;
  const extension = hasExtension ? cleaned.slice(dot) : '';
  if (RESERVED_DEVICE.test(base.split('.')[0])) base = `_${base}`;

  const room = MAX_LENGTH - [...extension].length;
  const chars = [...base];
  if (chars.length > room) base = chars.slice(0, room).join('').replace(/[\s.]+$/u, '');
  return base + extension;
}
