// Which beat sounds each audio context scheduled, and when the onsets showed
// them heard. The context that scheduled a beat sound last is the one the
// host's onsets belong to.
import type { ClockMapping } from './clockMapping';
import { HeardClock } from './heardClock';

const clocks = new WeakMap<object, HeardClock>();
let active: WeakRef<object> | null = null;

/** A beat sound of `context` starts at audio time s. */
export function noteBeatSound(context: object, s: number): void {
  let clock = clocks.get(context);
  if (!clock) {
    clock = new HeardClock();
    clocks.set(context, clock);
  }
  clock.note(s);
  active = new WeakRef(context);
}

/** The context whose beat sounds are playing now, with what it learned. */
export function activeHeardClock(): { context: object; clock: HeardClock } | null {
  const context = active?.deref();
  const clock = context && clocks.get(context);
  return context && clock ? { context, clock } : null;
}

/** Audio time to heard page time as the context's onsets showed it, or null until they agree. */
export function heardMapping(context: object): ClockMapping | null {
  return clocks.get(context)?.mapping() ?? null;
}

/** Drops what the onsets taught: after a pause the context's clock has moved against the page's. */
export function forgetHeard(context: object): void {
  clocks.get(context)?.clear();
}
