// Rules of the two-hand settings panel that need no React: the common note
// combinations, how a change patches the config, and what a key press does
// while a hand's tap key is being captured.
import {
  validateKeyBindings, validatePedalBindings, type KeyBindings, type PedalBindings,
  type Hand,
} from '../../engine/keyBindings';
import { keyLabel } from '../../engine/keyCodes';
import type { DualNoteValue, DualRhythmConfig } from './dualRhythmConfig';
import { handName } from './dualHandLabels';

export interface DualNoteCombination {
  left: DualNoteValue;
  right: DualNoteValue;
  label: string;
}

export const dualNoteCombinations: readonly DualNoteCombination[] = [
  { left: 'quarter', right: 'quarter', label: '双手同拍' },
  { left: 'quarter', right: 'eighth', label: '四分 / 八分' },
  { left: 'quarter', right: 'eighthTriplet', label: '四分 / 三连音' },
  { left: 'quarter', right: 'sixteenth', label: '四分 / 十六分' },
  { left: 'eighth', right: 'eighthTriplet', label: '八分 / 三连音' },
  { left: 'eighth', right: 'sixteenth', label: '八分 / 十六分' },
];

/** The config with the fields merged; every change outside free drumming plays notation. */
export function patchedDualConfig(config: DualRhythmConfig, fields: Partial<DualRhythmConfig>): DualRhythmConfig {
  const freePlay = config.practiceMode === 'freePlay';
  return { ...config, ...fields, mode: freePlay ? config.mode : 'notation' };
}

export const CAPTURE_CANCELLED = '已取消，原来的键位保持不变。';
export const CAPTURE_MODIFIER = '请直接按一个键，不要同时按 Control、Command 或 Alt / Option。';
export const KEYS_NOT_SAVED = '按键未保存，仍使用原来的键位。请重试。';

export const savedHandKey = (hand: Hand, code: string) => `已保存：${handName(hand)}使用 ${keyLabel(code)}。`;
export const savedBothKeys = (keys: KeyBindings) => `已保存：左手 ${keyLabel(keys.left)}，右手 ${keyLabel(keys.right)}。`;

export type CaptureStep =
  | { kind: 'ignore' }
  | { kind: 'cancel'; message: string }
  | { kind: 'error'; message: string }
  | { kind: 'save'; candidate: KeyBindings };

export interface CaptureKey {
  code: string;
  repeat?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

/** What a key press does while `hand` captures its new tap key (already swallowed by the caller). */
export function captureTapKeyStep(event: CaptureKey, hand: Hand, keys: KeyBindings, pedals: PedalBindings): CaptureStep {
  if (event.repeat) return { kind: 'ignore' };
  if (event.code === 'Escape') return { kind: 'cancel', message: CAPTURE_CANCELLED };
  if (event.ctrlKey || event.metaKey || event.altKey) return { kind: 'error', message: CAPTURE_MODIFIER };
  const candidate: KeyBindings = { ...keys, [hand]: event.code };
  const problem = validateKeyBindings(candidate) ?? validatePedalBindings(pedals, candidate);
  return problem ? { kind: 'error', message: problem } : { kind: 'save', candidate };
}

/** The dots of one hand over four beats: their place in percent and whether each falls on a beat. */
export function previewDots(subdivision: number): Array<{ left: number; onBeat: boolean }> {
  const count = 4 * subdivision;
  return Array.from({ length: count }, (_, n) => ({ left: (n * 100) / count, onBeat: n % subdivision === 0 }));
}
