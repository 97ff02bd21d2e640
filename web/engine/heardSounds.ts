// Which beat sounds each audio context scheduled, and when the onsets showed
// them heard. The context that scheduled a beat sound last is the one the
// host's onsets belong to.
import type { ClockMapping } from './clockMapping';
import { HeardClock } from './heardClock';
import type { SoundWave } from './soundWaves';

const clocks = new WeakMap<object, HeardClock>();
let active: WeakRef<object> | null = null;

function clockOf(context: object): HeardClock {
  let clock = clocks.get(context);
  if (!clock) {
    clock = new HeardClock();
    clocks.set(context, clock);
  }
  return clock;
}

/**
 * A beat sound of `context` starts at audio time s; `wave` is its samples,
 * where known, and `cutAt` when it really began, when later than planned.
 */
export function noteBeatSound(context: object, s: number, wave?: SoundWave, cutAt?: number): void {
  clockOf(context).note(s, wave, cutAt);
  active = new WeakRef(context);
}

/** Another sound of `context` (one a tap makes) starts at audio time s: its onset is no beat's. */
export function noteOtherSound(context: object, s: number): void {
  clockOf(context).noteOther(s);
}

/** The context whose beat sounds are playing now, with what it learned. */
export function activeHeardClock(): { context: object; clock: HeardClock } | null {
  const context = active?.deref();
  const clock = context && clocks.get(context);
  return context && clock ? { context, clock } : null;
}

/**
 * A sound other than a beat (a tap's thump, a chime, a verdict's tone) starts
 * on `context` at its audio time s, on whichever context plays it: an onset
 * the host hears near it is no beat's. Only sounds really played are noted,
 * or a beat heard close to a silent tap would be taken for the tap's sound.
 */
export function noteSoundPlayed(context: { currentTime: number }, s: number): void {
  const playing = activeHeardClock();
  if (!playing) return;
  const active = playing.context as { currentTime?: number };
  const at = playing.context === context ? s : (active.currentTime ?? 0) + (s - context.currentTime);
  playing.clock.noteOther(at);
}

/** Audio time to heard page time as the context's onsets showed it, or null until they agree. */
export function heardMapping(context: object): ClockMapping | null {
  return clocks.get(context)?.mapping() ?? null;
}

/** Page time (ms) at which the context's beat sound of audio time s was heard, or null until its onset is. */
export function heardBeatAt(context: object, s: number): number | null {
  return clocks.get(context)?.heardAt(s) ?? null;
}

/** Drops what the onsets taught: after a pause the context's clock has moved against the page's. */
export function forgetHeard(context: object): void {
  clocks.get(context)?.clear();
}
