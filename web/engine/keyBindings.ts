// The stored key bindings: two-hand tap keys, foot pedals and the wireless
// button. Loaders never fail; savers refuse invalid input and verify by reading back.
import { isPedalKey, isTapKey, isWirelessButtonKey } from './keyCodes';
import { removeStored, tryReadStored, writeStored, writeStoredVerified } from './localStore';

export type Hand = 'left' | 'right';

export interface KeyBindings {
  left: string;
  right: string;
}

export interface PedalBindings {
  left?: string;
  right?: string;
}

export const KEY_BINDINGS_KEY = 'cv-rhythm-dual-key-bindings-v1';
export const PEDAL_BINDINGS_KEY = 'cv-rhythm-pedal-bindings-v1';
export const WIRELESS_BUTTON_KEY = 'cv-rhythm-wireless-button-v1';

export const defaultKeyBindings: Readonly<KeyBindings> = Object.freeze({ left: 'KeyA', right: 'KeyL' });
export const defaultPedalBindings: Readonly<PedalBindings> = Object.freeze({ left: 'F19', right: 'F20' });

export const KEY_BINDINGS_INVALID = '请选择字母、数字、方向键、空格或常用标点键；Esc、Tab、Enter 和修饰键不能用作拍击键。';
export const KEY_BINDINGS_SAME = '左右手不能使用同一个按键，请换一个键。';
export const PEDALS_INVALID = '踏板设置无效，请重新录入。';
export const PEDAL_KEY_INVALID = '踏板请使用字母、数字、方向键、空格、常用标点或 F13–F24；不支持组合键和系统按键。';
export const PEDALS_SAME = '左右踏板不能使用同一个按键，请先给两个踩键设置不同键值。';
export const LEFT_PEDAL_CONFLICT = '左踏板与右侧键盘按键冲突，请更换其中一个键值。';
export const RIGHT_PEDAL_CONFLICT = '右踏板与左侧键盘按键冲突，请更换其中一个键值。';

function parseStored(key: string): unknown {
  const text = tryReadStored(key);
  if (typeof text !== 'string') return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function validateKeyBindings(bindings: KeyBindings | null | undefined): string | undefined {
  if (!bindings || !isTapKey(bindings.left) || !isTapKey(bindings.right)) return KEY_BINDINGS_INVALID;
  if (bindings.left === bindings.right) return KEY_BINDINGS_SAME;
  return undefined;
}

export function loadKeyBindings(): KeyBindings {
  const stored = parseStored(KEY_BINDINGS_KEY) as KeyBindings | undefined;
  if (typeof stored === 'object' && stored !== null && validateKeyBindings(stored) === undefined) {
    return { left: stored.left, right: stored.right };
  }
  return { ...defaultKeyBindings };
}

export function saveKeyBindings(bindings: KeyBindings): boolean {
  if (validateKeyBindings(bindings) !== undefined) return false;
  return writeStoredVerified(KEY_BINDINGS_KEY, JSON.stringify({ left: bindings.left, right: bindings.right }));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function validatePedalBindings(pedals: unknown, keys: KeyBindings = loadKeyBindings()): string | undefined {
  if (!isRecord(pedals)) return PEDALS_INVALID;
  for (const side of ['left', 'right'] as const) {
    if (side in pedals && pedals[side] !== undefined && !isPedalKey(pedals[side])) return PEDAL_KEY_INVALID;
  }
  const { left, right } = pedals;
  if (left && left === right) return PEDALS_SAME;
  if (left && left === keys.right) return LEFT_PEDAL_CONFLICT;
  if (right && right === keys.left) return RIGHT_PEDAL_CONFLICT;
  return undefined;
}

/** Only the sides with a non-empty value, left before right. */
export function normalizePedalBindings(pedals: PedalBindings): PedalBindings {
  const result: PedalBindings = {};
  if (pedals.left) result.left = pedals.left;
  if (pedals.right) result.right = pedals.right;
  return result;
}

const bindsASide = (pedals: PedalBindings): boolean => Boolean(pedals.left || pedals.right);

export function loadPedalBindings(fallback: PedalBindings = defaultPedalBindings): PedalBindings {
  const stored = parseStored(PEDAL_BINDINGS_KEY);
  if (validatePedalBindings(stored) === undefined && bindsASide(stored as PedalBindings)) {
    return normalizePedalBindings(stored as PedalBindings);
  }
  return normalizePedalBindings(fallback);
}

export function savePedalBindings(pedals: PedalBindings): boolean {
  if (validatePedalBindings(pedals) !== undefined) return false;
  return writeStoredVerified(PEDAL_BINDINGS_KEY, JSON.stringify(normalizePedalBindings(pedals)));
}

export function clearPedalBindings(): boolean {
  return removeStored(PEDAL_BINDINGS_KEY);
}

export function isDefaultPedalBindings(pedals: PedalBindings): boolean {
  return pedals.left === defaultPedalBindings.left && pedals.right === defaultPedalBindings.right;
}

/** The bound wireless button key, or null for none. */
export function loadWirelessButtonKey(fallback: string | null = null): string | null {
  const text = tryReadStored(WIRELESS_BUTTON_KEY);
  if (text === undefined) return null;
  if (text === null) return fallback;
  return isWirelessButtonKey(text) ? text : null;
}

/** Binds a key, or unbinds with null; true when a fresh load gives it back. */
export function saveWirelessButtonKey(code: string | null | undefined): boolean {
  const key = code ?? null;
  if (key !== null && !isWirelessButtonKey(key)) return false;
  if (!writeStored(WIRELESS_BUTTON_KEY, key ?? '')) return false;
  return loadWirelessButtonKey() === key;
}
