// Password hashing of the local accounts: PBKDF2-HMAC-SHA-256 in the
// platform's crypto service, so the page stays responsive.

export const PBKDF2_ITERATIONS = 310000;

/** Hashed against when no account matches, so a miss costs as much as a check. */
export const DUMMY_SALT = '9c4e1f7a2b6d8035e1c7a9f4b2d60e38';

const encoder = new TextEncoder();

function toHex(bytes: Uint8Array): string {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** 16 random bytes as 32 lowercase hex characters. */
export function newSalt(): string {
  return toHex(crypto.getRandomValues(new Uint8Array(16)));
}

/**
 * 64 lowercase hex characters. The salt's bytes are the UTF-8 bytes of its hex
 * text (32 characters), not the 16 bytes that text spells.
 */
export async function hashPassword(password: string, salt: string): Promise<string> {
  const key = await crypto.subtle.importKey('raw', encoder.encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: encoder.encode(salt), iterations: PBKDF2_ITERATIONS },
    key,
    256,
  );
  return toHex(new Uint8Array(bits));
}

/** Equal texts; the loop always covers the whole text. */
export function constantTimeEqual(a: string, b: string): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i++) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}
