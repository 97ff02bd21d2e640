/** Removes blanks and hyphens, then one leading +86 or 0086; nothing else. */
export function normalizePhone(text: string): string {
  return text.replace(/[\s-]+/g, '').replace(/^(\+86|0086)/, '');
}

/** A mainland mobile number: 11 decimal digits beginning with 1. */
export function isValidPhone(normalized: string): boolean {
  return /^1[0-9]{10}$/.test(normalized);
}

export function maskPhone(phone?: string | null): string {
  if (!phone) return '未填手机号';
  return `${phone.slice(0, 3)} **** ${phone.slice(-4)}`;
}
