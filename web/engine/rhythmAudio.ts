// Synthesised click and drum voices: oscillators and white noise with
// exponential envelopes, scheduled ahead on the caller's audio clock.
import { noteBeatSound } from './heardSounds';
import { noiseEnvelope, sumWaves, toneWave, type SoundWave } from './soundWaves';
import { volumeGain, type SoundMode } from './audioVolumes';

export type { SoundMode } from './audioVolumes';
export type DrumVoice = 'kick' | 'snare' | 'hihat' | 'tom';

export interface SoundOption<T extends string> {
  value: T;
  label: string;
  description: string;
  symbol: string;
}

export const soundModeOptions: readonly SoundOption<SoundMode>[] = [
  { value: 'classic', label: '原声鼓点', description: '现有的低沉鼓声', symbol: '●' },
  { value: 'bright', label: '明亮铃音', description: '高频清楚，听感更响', symbol: '✦' },
  { value: 'wood', label: '清脆木鱼', description: '短促利落，边界分明', symbol: '◆' },
  { value: 'strong', label: '有力节拍', description: '厚实突出，力度更强', symbol: '◉' },
  { value: 'soft', label: '柔和轻拍', description: '轻柔圆润，不易刺耳', symbol: '○' },
];

export const drumVoiceOptions: readonly SoundOption<DrumVoice>[] = [
  { value: 'kick', label: '底鼓', description: '低沉、有力', symbol: '●' },
  { value: 'snare', label: '军鼓', description: '清脆、醒目', symbol: '✦' },
  { value: 'hihat', label: '闭镲', description: '短促、明亮', symbol: '×' },
  { value: 'tom', label: '桶鼓', description: '浑厚、有弹性', symbol: '◒' },
];

export interface ToneVoice {
  type: OscillatorType;
  startFrequency: number;
  endFrequency: number;
  peak: number;
  attack: number;
  duration: number;
  offset?: number;
}

/** Lowest envelope level; exponential ramps need a positive target. */
const FLOOR = 0.001;
/** How early a voice's source may begin before its onset. */
const PRE_ROLL = 0.004;

const tone = (
  type: OscillatorType, startFrequency: number, endFrequency: number,
  peak: number, attack: number, duration: number, offset = 0,
): ToneVoice => ({ type, startFrequency, endFrequency, peak, attack, duration, offset });

export const clickVoices: Readonly<Record<SoundMode, readonly ToneVoice[]>> = {
  classic: [tone('sine', 145, 48, 0.6, 0.004, 0.14)],
  bright: [tone('triangle', 1320, 880, 0.5, 0.006, 0.17), tone('sine', 1760, 1320, 0.16, 0.004, 0.12, 0.004)],
  wood: [tone('square', 760, 430, 0.34, 0.003, 0.075), tone('sine', 390, 270, 0.16, 0.002, 0.095, 0.003)],
  strong: [tone('sawtooth', 230, 72, 0.44, 0.006, 0.16), tone('sine', 112, 46, 0.34, 0.009, 0.21)],
  soft: [tone('sine', 210, 145, 0.17, 0.025, 0.24), tone('triangle', 420, 310, 0.05, 0.018, 0.19, 0.006)],
};

/** An oscillator's frequency until its first automation event. */
const DEFAULT_OSCILLATOR_HZ = 440;

/** When a tone voice begins (its pre-roll, never in the past), has its onset, and ends; its peak level. */
function toneTiming(context: BaseAudioContext, time: number, voice: ToneVoice, volume: unknown) {
  const onset = time + (voice.offset ?? 0);
  return {
    onset,
    begin: Math.max(context.currentTime, onset - PRE_ROLL),
    end: onset + voice.duration,
    peak: Math.max(FLOOR, voice.peak * volumeGain(volume)),
  };
}

/**
 * When the voices of a sound at `time` begin, where that is later than
 * planned: the page put it on the clock after its pre-roll should have begun,
 * and it is heard from there, its fade-in cut.
 */
export function voiceCutAt(context: BaseAudioContext, time: number): number | undefined {
  return context.currentTime > time - PRE_ROLL ? context.currentTime : undefined;
}

/** The fade-in of a tone voice as scheduled by `scheduleToneVoice`: it sounds its pre-roll at the default frequency. */
export function toneVoiceWave(context: BaseAudioContext, time: number, voice: ToneVoice, volume: unknown): SoundWave {
  const { onset, begin, peak } = toneTiming(context, time, voice, volume);
  return toneWave({ type: voice.type, startHz: DEFAULT_OSCILLATOR_HZ, begin, floor: FLOOR, peak, peakAt: onset + voice.attack });
}

export function scheduleToneVoice(
  context: BaseAudioContext, time: number, destination: AudioNode, voice: ToneVoice, volume: unknown,
): OscillatorNode {
  const { onset, begin, end, peak } = toneTiming(context, time, voice, volume);
  const oscillator = context.createOscillator();
  oscillator.type = voice.type;
  oscillator.frequency.setValueAtTime(voice.startFrequency, onset);
  oscillator.frequency.exponentialRampToValueAtTime(voice.endFrequency, end);
  const gain = context.createGain();
  gain.gain.setValueAtTime(FLOOR, begin);
  gain.gain.exponentialRampToValueAtTime(peak, onset + voice.attack);
  gain.gain.exponentialRampToValueAtTime(FLOOR, end);
  oscillator.connect(gain);
  gain.connect(destination);
  oscillator.start(begin);
  oscillator.stop(end + 0.01);
  return oscillator;
}

/** A one-channel buffer of uniform white noise in -1..1. */
export function whiteNoise(context: BaseAudioContext, length: number): AudioBuffer {
  const buffer = context.createBuffer(1, length, context.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i += 1) data[i] = Math.random() * 2 - 1;
  return buffer;
}

export function scheduleNoiseVoice(
  context: BaseAudioContext, time: number, destination: AudioNode,
  volume: unknown, peak: number, duration: number, highpassHz: number,
): AudioBufferSourceNode {
  const source = context.createBufferSource();
  source.buffer = whiteNoise(context, Math.max(1, Math.ceil(context.sampleRate * duration)));
  const begin = Math.max(context.currentTime, time - PRE_ROLL);
  const filter = context.createBiquadFilter();
  filter.type = 'highpass';
  filter.frequency.setValueAtTime(highpassHz, begin);
  filter.Q.setValueAtTime(0.7, begin);
  const gain = context.createGain();
  gain.gain.setValueAtTime(FLOOR, begin);
  gain.gain.exponentialRampToValueAtTime(Math.max(FLOOR, peak * volumeGain(volume)), begin + 0.002);
  gain.gain.exponentialRampToValueAtTime(FLOOR, begin + duration);
  source.connect(filter);
  filter.connect(gain);
  gain.connect(destination);
  source.start(begin);
  source.stop(begin + duration + 0.012);
  return source;
}

/** The fade-in of a noise voice as scheduled by `scheduleNoiseVoice`. */
function noiseVoiceWave(context: BaseAudioContext, time: number, volume: unknown, peak: number): SoundWave {
  const begin = Math.max(context.currentTime, time - PRE_ROLL);
  return noiseEnvelope(begin, FLOOR, Math.max(FLOOR, peak * volumeGain(volume)), begin + 0.002);
}

export function scheduleClick(
  context: BaseAudioContext, mode: SoundMode | string, time: number,
  destination: AudioNode = context.destination, volume: unknown = 300,
): AudioScheduledSourceNode[] {
  if (volumeGain(volume) === 0) return [];
  const voices = clickVoices[mode as SoundMode] ?? clickVoices.classic;
  noteBeatSound(context, time, sumWaves(voices.map((voice) => toneVoiceWave(context, time, voice, volume))), voiceCutAt(context, time));
  return voices.map((voice) => scheduleToneVoice(context, time, destination, voice, volume));
}

type DrumSound =
  | { kind: 'tone'; voice: ToneVoice }
  | { kind: 'noise'; peak: number; duration: number; highpassHz: number };

/** The two sounds of a drum voice at accent factor a (1 accented, 0.62 plain). */
export function drumVoiceSounds(voice: DrumVoice | string, accent: boolean): [DrumSound, DrumSound] {
  const a = accent ? 1 : 0.62;
  switch (voice) {
    case 'kick':
      return [
        { kind: 'tone', voice: tone('sine', 154, 46, 0.74 * a, 0.002, 0.25) },
        { kind: 'tone', voice: tone('triangle', 820, 105, 0.15 * a, 0.001, 0.035) },
      ];
    case 'snare':
      return [
        { kind: 'noise', peak: 0.52 * a, duration: 0.16, highpassHz: 960 },
        { kind: 'tone', voice: tone('triangle', 230, 92, 0.18 * a, 0.002, 0.13) },
      ];
    case 'hihat':
      return [
        { kind: 'noise', peak: 0.42 * a, duration: accent ? 0.14 : 0.075, highpassHz: 6800 },
        { kind: 'tone', voice: tone('square', 4800, 2800, 0.05 * a, 0.001, 0.06) },
      ];
    default:
      return [
        { kind: 'tone', voice: tone('sine', 245, 82, 0.58 * a, 0.002, 0.29) },
        { kind: 'tone', voice: tone('triangle', 390, 125, 0.14 * a, 0.002, 0.19) },
      ];
  }
}

/** The fade-in of a drum voice as scheduled by `scheduleDrumVoice`. */
export function drumVoiceWave(
  context: BaseAudioContext, voice: DrumVoice | string, time: number, volume: unknown = 100, accent = false,
): SoundWave {
  return sumWaves(drumVoiceSounds(voice, accent).map((sound) =>
    sound.kind === 'tone'
      ? toneVoiceWave(context, time, sound.voice, volume)
      : noiseVoiceWave(context, time, volume, sound.peak)));
}

export function scheduleDrumVoice(
  context: BaseAudioContext, voice: DrumVoice | string, time: number,
  destination: AudioNode = context.destination, volume: unknown = 100, accent = false,
): AudioScheduledSourceNode[] {
  if (volumeGain(volume) === 0) return [];
  return drumVoiceSounds(voice, accent).map((sound) =>
    sound.kind === 'tone'
      ? scheduleToneVoice(context, time, destination, sound.voice, volume)
      : scheduleNoiseVoice(context, time, destination, volume, sound.peak, sound.duration, sound.highpassHz),
  );
}
