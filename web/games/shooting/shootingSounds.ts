// The shooting game's effect sounds: the shot and the target going down.
// Synthesised from two building blocks, a gliding tone and a decaying noise burst.
import { noteSoundPlayed } from '../../engine/heardSounds';
import type { ShootingScene } from './shootingVariant';

const FLOOR = 0.0001;
const ATTACK = 0.004;
const TAIL = 0.02;

interface Tone {
  type: OscillatorType;
  from: number;
  /** Frequency reached at the end of the tone; none keeps it steady. */
  to?: number;
  peak: number;
  length: number;
  /** Seconds after the sound's start. */
  delay?: number;
}

interface NoiseBurst {
  length: number;
  power: number;
  filter: BiquadFilterType;
  frequency: number;
  q?: number;
  gain: number;
}

export function playTone(context: BaseAudioContext, destination: AudioNode, t: number, tone: Tone): OscillatorNode {
  const start = t + (tone.delay ?? 0);
  const end = start + tone.length;
  const oscillator = context.createOscillator();
  oscillator.type = tone.type;
  oscillator.frequency.setValueAtTime(tone.from, start);
  if (tone.to !== undefined) oscillator.frequency.exponentialRampToValueAtTime(tone.to, end);
  const gain = context.createGain();
  gain.gain.setValueAtTime(FLOOR, start);
  gain.gain.exponentialRampToValueAtTime(Math.max(0.0002, tone.peak), start + ATTACK);
  gain.gain.exponentialRampToValueAtTime(FLOOR, end);
  oscillator.connect(gain);
  gain.connect(destination);
  oscillator.start(start);
  oscillator.stop(end + TAIL);
  return oscillator;
}

/** Uniform noise fading out as (1 - i/n)^power over n samples. */
export function decayingNoise(length: number, power: number, random: () => number = Math.random): Float32Array {
  const n = Math.max(1, length);
  const samples = new Float32Array(n);
  for (let i = 0; i < n; i += 1) samples[i] = (random() * 2 - 1) * (1 - i / n) ** power;
  return samples;
}

export function playNoiseBurst(
  context: BaseAudioContext, destination: AudioNode, t: number, burst: NoiseBurst, random: () => number = Math.random,
): AudioBufferSourceNode {
  const samples = decayingNoise(Math.round(context.sampleRate * burst.length), burst.power, random);
  const buffer = context.createBuffer(1, samples.length, context.sampleRate);
  buffer.getChannelData(0).set(samples);
  const source = context.createBufferSource();
  source.buffer = buffer;
  const filter = context.createBiquadFilter();
  filter.type = burst.filter;
  filter.frequency.setValueAtTime(burst.frequency, t);
  if (burst.q !== undefined) filter.Q.setValueAtTime(burst.q, t);
  const gain = context.createGain();
  gain.gain.setValueAtTime(burst.gain, t);
  source.connect(filter);
  filter.connect(gain);
  gain.connect(destination);
  source.start(t);
  return source;
}

/** The shot leaving the gun, scaled by the effects gain g (0..3). */
export function playFireSound(context: BaseAudioContext, scene: ShootingScene, g: number, random: () => number = Math.random): void {
  const t = context.currentTime;
  noteSoundPlayed(context, t);
  const out = context.destination;
  if (scene === 'cannon') {
    playTone(context, out, t, { type: 'sine', from: 72, to: 34, length: 0.3, peak: 0.62 * g });
    playNoiseBurst(context, out, t, { length: 0.18, power: 3, filter: 'lowpass', frequency: 260, gain: 0.38 * g }, random);
  } else {
    playNoiseBurst(context, out, t, { length: 0.07, power: 2, filter: 'bandpass', frequency: 1400, q: 1.2, gain: 0.5 * g }, random);
    playTone(context, out, t, { type: 'square', from: 360, to: 160, length: 0.05, peak: 0.12 * g });
  }
}

const BELL_PARTIALS = [
  [1, 0.34, 0.55],
  [2.76, 0.16, 0.32],
  [5.4, 0.08, 0.18],
  [8.93, 0.04, 0.1],
] as const;

const SPARKLE_NOTES = [
  [1760, 0.05],
  [2217, 0.095],
  [2637, 0.14],
] as const;

/** A target going down; a chime on top when the shot that felled it was perfect. */
export function playImpactSound(
  context: BaseAudioContext, scene: ShootingScene, perfect: boolean, g: number, random: () => number = Math.random,
): void {
  const t = context.currentTime;
  noteSoundPlayed(context, t);
  const out = context.destination;
  if (scene === 'cannon') {
    for (const [ratio, peak, length] of BELL_PARTIALS) {
      playTone(context, out, t, { type: 'sine', from: 760 * ratio, peak: peak * g, length });
    }
    playTone(context, out, t, { type: 'sine', from: 95, to: 55, length: 0.22, peak: 0.22 * g, delay: 0.22 });
  } else {
    playNoiseBurst(context, out, t, { length: 0.09, power: 1.5, filter: 'lowpass', frequency: 2600, gain: 0.42 * g }, random);
    playTone(context, out, t, { type: 'triangle', from: 520, to: 240, length: 0.12, peak: 0.12 * g });
  }
  if (!perfect) return;
  for (const [frequency, delay] of SPARKLE_NOTES) {
    playTone(context, out, t, { type: 'sine', from: frequency, peak: 0.07 * g, length: 0.22, delay });
  }
}
