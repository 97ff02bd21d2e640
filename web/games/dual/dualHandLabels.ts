// Hand names and input hints shown by the two-hand games.
import type { KeyBindings, PedalBindings, Hand } from '../../engine/keyBindings';
import { keyLabel } from '../../engine/keyCodes';

export const HANDS: readonly Hand[] = ['left', 'right'];

export function handName(hand: Hand): string {
  return hand === 'left' ? '左手' : '右手';
}

/** The hand's key, followed by its pedal when one is bound. */
export function handInputHint(hand: Hand, keys: KeyBindings, pedals: PedalBindings): string {
  const pedal = pedals[hand] ? (hand === 'left' ? '／左踏板' : '／右踏板') : '';
  return `${keyLabel(keys[hand])}${pedal}`;
}
