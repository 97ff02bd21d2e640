// Mainland mobile numbers as the record service expects them: 11 bare digits.

const SEPARATORS = /[\s\-()]/g;
const MOBILE = /^1[3-9][0-9]{9}$/;

/** The bare 11-digit mobile number, or null when the value is not one. Never throws. */
export function normalizeMainlandPhone(value: unknown): string | null {
  if (typeof value !== 'string' && typeof value !== 'number') return null;
  let text = String(value).replace(SEPARATORS, '');
  if (text.startsWith('+86')) text = text.slice(3);
  else if (text.startsWith('0086')) text = text.slice(4);
  else if (text.length === 13 && text.startsWith('86')) text = text.slice(2);
  return MOBILE.test(text) ? text : null;
}
