import { browserStorage } from '../host/browserStorage';

export const AGREEMENT_KEY = 'cv-rhythm-agreement';

/** Accepted when the stored value reads as a number of at least 1; unreadable storage counts as not accepted. */
export function hasAcceptedAgreement(): boolean {
  try {
    const value = browserStorage()?.getItem(AGREEMENT_KEY);
    return value !== null && value !== undefined && value.trim() !== '' && Number(value) >= 1;
  } catch {
    return false;
  }
}

/** Stores the acceptance; a failed write is ignored (the gate shows again next start). */
export function acceptAgreement(): void {
  try {
    browserStorage()?.setItem(AGREEMENT_KEY, '1');
  } catch {
    // The user still gets in this time.
  }
}
