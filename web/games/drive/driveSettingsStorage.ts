// Where the drive settings live in browser storage. Storage problems never
// reach the player: reading falls back to the defaults, writing is skipped.
import { browserStorage } from '../../host/browserStorage';
import { defaultDriveSettings, normalizeDriveSettings, type DriveSettings, type DriveSettingsLike } from './driveSettings';

export const DRIVE_SETTINGS_KEY = 'cv-rhythm-drive-settings-v2';

export function loadDriveSettings(): DriveSettings {
  try {
    const text = browserStorage()?.getItem(DRIVE_SETTINGS_KEY) ?? null;
    if (text === null) return { ...defaultDriveSettings };
    const stored: unknown = JSON.parse(text);
    // A stored difficulty 3 always reads as the rapid challenge.
    const value = typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? { ...stored, challengeRules: 'rapid' } : stored;
    return normalizeDriveSettings(value);
  } catch {
    return { ...defaultDriveSettings };
  }
}

export function saveDriveSettings(settings: DriveSettingsLike): void {
  try {
    browserStorage()?.setItem(DRIVE_SETTINGS_KEY, JSON.stringify(normalizeDriveSettings(settings)));
  } catch {
    // a full or locked storage keeps the previous settings
  }
}
