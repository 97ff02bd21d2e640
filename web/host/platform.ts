// Platform adaptation: Android web views, and the fonts of the desktop shell.
import { isDesktopShell } from './bridge';

export function isAndroid(): boolean {
  return typeof navigator !== 'undefined' && /android/i.test(navigator.userAgent ?? '');
}

/** A version-4 UUID (RFC 4122) from 16 random bytes. */
export function uuidFromBytes(random: Uint8Array): string {
  const bytes = Uint8Array.from(random);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20, 32)}`;
}

/** `Array.prototype.at` for old web views. */
export function arrayAt<T>(this: ArrayLike<T>, index: unknown): T | undefined {
  const n = Math.trunc(Number(index)) || 0;
  const i = n < 0 ? this.length + n : n;
  return i < 0 || i >= this.length ? undefined : this[i];
}

export function applyPlatformAdaptation(): void {
  // The desktop shell runs on Linux, whose fonts the style sheet names apart (see base.css).
  if (isDesktopShell()) document.documentElement.setAttribute('data-platform', 'desktop');
  if (!isAndroid()) return;
  document.documentElement.setAttribute('data-platform', 'android');
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID !== 'function') {
    Object.defineProperty(crypto, 'randomUUID', {
      configurable: true,
      writable: true,
      value: () => uuidFromBytes(crypto.getRandomValues(new Uint8Array(16))),
    });
  }
  if (typeof Array.prototype.at !== 'function') {
    Object.defineProperty(Array.prototype, 'at', { configurable: true, writable: true, value: arrayAt });
  }
}
