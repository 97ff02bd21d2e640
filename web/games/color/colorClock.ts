// The colour game's round clock: the audible position of its audio context,
// relative to the round's origin, never going back; and the frame-stall rule.
import { perfToAudioTime, type ClockContext, type ClockMapping } from '../../engine/audioClock';

export type ColorClockContext = ClockContext;

export interface ColorClock {
  context: ColorClockContext | null;
  /** Audio-context seconds at which round time 0 falls. */
  origin: number;
  /** Last round time read, ms. */
  lastMs: number;
}

/**
 * Audio-context seconds heard at page time pageNow: by the frame's mapping
 * where given (read when the frame began), else from a reading taken now.
 */
export function audibleContextTime(context: ColorClockContext, pageNow: number, mapping?: ClockMapping | null): number {
  return mapping ? mapping.toAudio(pageNow) : perfToAudioTime(context, pageNow, pageNow);
}

/**
 * Round time in ms; raised to the last value read when lower. `pageNow` must
 * be the page time now unless the frame's mapping is given: the clock reading
 * it takes pairs the two.
 */
export function readColorClock(clock: ColorClock, pageNow = performance.now(), mapping?: ClockMapping | null): number {
  if (!clock.context) return clock.lastMs;
  const reading = Math.max(clock.lastMs, (audibleContextTime(clock.context, pageNow, mapping) - clock.origin) * 1000);
  clock.lastMs = reading;
  return reading;
}

/** A reading this far beyond the last frame means the page stood still. */
export function stallThresholdMs(intervalMs: number): number {
  return Math.min(500, intervalMs / 2);
}

export function isClockStall(reading: number, lastFrameMs: number, intervalMs: number): boolean {
  return reading - lastFrameMs > stallThresholdMs(intervalMs);
}

/** Moves the origin so that round time continues from the last frame. */
export function skipStall(clock: ColorClock, reading: number, lastFrameMs: number): void {
  clock.origin += (reading - lastFrameMs) / 1000;
  clock.lastMs = lastFrameMs;
}
