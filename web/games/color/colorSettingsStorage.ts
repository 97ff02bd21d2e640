// Where the colour-game settings live in browser storage. Storage problems
// never reach the player: reading falls back to the defaults, writing is skipped.
import { browserStorage } from '../../host/browserStorage';
import { defaultColorSettings, normalizeColorSettings, type ColorSettings, type NormalColorSettings } from './colorModel';

export const COLOR_SETTINGS_KEY = 'cv-rhythm-color-settings-v1';

export function loadColorSettings(): NormalColorSettings {
  try {
    const text = browserStorage()?.getItem(COLOR_SETTINGS_KEY) ?? null;
    const value: unknown = text === null ? null : JSON.parse(text);
    return normalizeColorSettings(value ?? defaultColorSettings);
  } catch {
    return normalizeColorSettings(defaultColorSettings);
  }
}

export function saveColorSettings(settings: ColorSettings): void {
  try {
    browserStorage()?.setItem(COLOR_SETTINGS_KEY, JSON.stringify(normalizeColorSettings(settings)));
  } catch {
    // a full or locked storage keeps the previous settings
  }
}
