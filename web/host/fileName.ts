// File names offered to the save dialog or a download link come from user
// data (participant names, dates); keep them to one plain name on every system.

const FORBIDDEN = new Set(['<', '>', ':', '"', '/', '\\', '|', '?', '*']);
const RESERVED_DEVICE = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;
const MAX_LENGTH = 120;

function isControl(code: number): boolean {
  return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

/**
 * A safe single file name: no path separators or characters Windows refuses,
 * no control characters, no leading dots or trailing dots and blanks, no
 * device names, at most 120 characters with the extension kept.
 */
export function safeFileName(name: string, fallback = 'file'): string {
  let cleaned = '';
  for (const ch of name.normalize('NFC')) {
    const code = ch.codePointAt(0) ?? 0;
    cleaned += FORBIDDEN.has(ch) || isControl(code) ? '_' : ch;
  }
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
