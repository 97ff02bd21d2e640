// Which Bluetooth wrist sensor is the left hand and which the right.
import { readStored, writeStored } from './localStore';

export interface DualHandBindings {
  left?: string;
  right?: string;
}

export const DUAL_HAND_BINDINGS_KEY = 'cv-rhythm-dual-hand-bindings';

export function loadDualHandBindings(): DualHandBindings {
  try {
    const value: unknown = JSON.parse(readStored(DUAL_HAND_BINDINGS_KEY) ?? 'null');
    if (typeof value !== 'object' || value === null) return {};
    const record = value as Record<string, unknown>;
    const bindings: DualHandBindings = {};
    if (typeof record.left === 'string') bindings.left = record.left;
    if (typeof record.right === 'string') bindings.right = record.right;
    return bindings;
  } catch {
    return {};
  }
}

/** Writes the assignment; false when storage refused it (nothing is thrown). */
export function saveDualHandBindings(bindings: DualHandBindings): boolean {
  return writeStored(DUAL_HAND_BINDINGS_KEY, JSON.stringify(bindings));
}

/** Assigns a sensor to a hand, taking it away from the other hand. */
export function assignSensor(bindings: DualHandBindings, hand: 'left' | 'right', id: string): DualHandBindings {
  const other = hand === 'left' ? 'right' : 'left';
  const next: DualHandBindings = { ...bindings, [hand]: id };
  if (next[other] === id) delete next[other];
  return next;
}

/** The hand a sensor is assigned to, if any. */
export function handOfSensor(bindings: DualHandBindings, id: string): 'left' | 'right' | undefined {
  if (bindings.left === id) return 'left';
  if (bindings.right === id) return 'right';
  return undefined;
}

/** The hand a tap of a sensor belongs to; nothing for unbound sensors or when both hands share one binding. */
export function dualWristHand(bindings: DualHandBindings, deviceId: unknown): 'left' | 'right' | undefined {
  if (typeof deviceId !== 'string' || deviceId === '' || bindings.left === bindings.right) return undefined;
  return handOfSensor(bindings, deviceId);
}
