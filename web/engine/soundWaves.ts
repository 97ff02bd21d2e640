// What a scheduled sound's samples are, as a function of audio time, so the
// moment the host's listener saw it pass a threshold can be traced back to
// the sound's own time: a voice fades in from far below hearing, and passes
// a quiet threshold a few ms into its fade-in, a loud one sooner.

/** A sound's sample value at audio time s (seconds). */
export type SoundWave = (s: number) => number;

/** An exponential ramp's value at s, from `from` at t0 to `to` at t1 (as Web Audio ramps). */
function ramp(from: number, to: number, t0: number, t1: number, s: number): number {
  if (s <= t0) return from;
  if (s >= t1) return to;
  return from * (to / from) ** ((s - t0) / (t1 - t0));
}

function waveShape(type: OscillatorType, phase: number): number {
  const x = phase - Math.floor(phase);
  switch (type) {
    case 'square':
      return x < 0.5 ? 1 : -1;
    case 'sawtooth':
      return x < 0.5 ? 2 * x : 2 * x - 2;
    case 'triangle':
      return x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4;
    default:
      return Math.sin(2 * Math.PI * x);
  }
}

export interface ToneShape {
  type: OscillatorType;
  /** The oscillator's frequency before its first automation event. */
  startHz: number;
  /** When the oscillator starts, and when its envelope leaves `floor` towards `peak`, reached at `peakAt`. */
  begin: number;
  floor: number;
  peak: number;
  peakAt: number;
}

/** An oscillator's fade-in at a steady frequency (the first ms are what a listener's threshold sees). */
export function toneWave(shape: ToneShape): SoundWave {
  const { type, startHz, begin, floor, peak, peakAt } = shape;
  return (s) => (s < begin ? 0 : ramp(floor, peak, begin, peakAt, s) * waveShape(type, (s - begin) * startHz));
}

/** Noise under an envelope: at its loudest, as white noise reaches its peak within a few samples. */
export function noiseEnvelope(begin: number, floor: number, peak: number, peakAt: number): SoundWave {
  return (s) => (s < begin ? 0 : ramp(floor, peak, begin, peakAt, s));
}

export function sumWaves(waves: readonly SoundWave[]): SoundWave {
  return (s) => waves.reduce((sum, wave) => sum + wave(s), 0);
}

/** How far to look for a sound's first sample above a threshold, from `from` (s). */
const SEARCH_SECONDS = 0.05;

/**
 * The audio time of the first sample (on the context's sample grid) from
 * `from` on where the wave's level passes `threshold`, or null within the
 * search span.
 */
export function firstCrossing(wave: SoundWave, from: number, threshold: number, sampleRate: number): number | null {
  if (!(threshold > 0) || !(sampleRate > 0)) return null;
  const first = Math.ceil(from * sampleRate);
  const last = first + Math.ceil(SEARCH_SECONDS * sampleRate);
  for (let frame = first; frame <= last; frame += 1) {
    const s = frame / sampleRate;
    if (Math.abs(wave(s)) > threshold) return s;
  }
  return null;
}
