export interface OrgProfile {
  name: string;
  logo?: string;
  qr?: string;
  color?: string;
}

export const orgProfileKey = 'cv-rhythm-org-profile-v1';
export const orgProfileChangedEvent = 'cv-rhythm-org-profile-changed';
export const defaultOrgColor = '#13a3a8';
export const orgColors = ['#13a3a8', '#2f8cff', '#e23b3b', '#f29a1f', '#22a35a', '#7a4dd8'];
/** Largest image file accepted for the logo or the QR code, in bytes. */
export const orgImageMaxBytes = 600000;

const hexColor = /^#[0-9a-f]{6}$/i;

export function loadOrgProfile(): OrgProfile {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(orgProfileKey) ?? 'null');
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return { name: '' };
    const stored = parsed as Record<string, unknown>;
    if (typeof stored.name !== 'string') return { name: '' };
    const profile: OrgProfile = { name: stored.name };
    if (typeof stored.logo === 'string') profile.logo = stored.logo;
    if (typeof stored.qr === 'string') profile.qr = stored.qr;
    if (typeof stored.color === 'string' && hexColor.test(stored.color)) profile.color = stored.color;
    return profile;
  } catch {
    return { name: '' };
  }
}

/** Writes the profile and announces it; a refused write (quota) reaches the caller and announces nothing. */
export function saveOrgProfile(profile: OrgProfile): void {
  window.localStorage.setItem(orgProfileKey, JSON.stringify(profile));
  window.dispatchEvent(new Event(orgProfileChangedEvent));
}
