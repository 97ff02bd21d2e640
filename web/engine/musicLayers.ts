// Combo music layers (off-beat hi-hat, bass, chords) and their stored switch.
import { readStored, writeStored } from './localStore';
import { whiteNoise } from './rhythmAudio';

export const MUSIC_LAYERS_KEY = 'cv-rhythm-music-layers';

export function loadMusicLayersEnabled(): boolean {
  return readStored(MUSIC_LAYERS_KEY) !== 'off';
}

export function saveMusicLayersEnabled(enabled: boolean): void {
  writeStored(MUSIC_LAYERS_KEY, enabled ? 'on' : 'off');
}

export function musicLayerLevel(combo: number): number {
  if (combo >= 30) return 3;
  if (combo >= 16) return 2;
  if (combo >= 8) return 1;
  return 0;
}

const LAYER_FLOOR = 0.0001;
const BASS_NOTES = [55, 55, 82.41, 73.42];
const A_MAJOR = [220, 277.18, 329.63];
const G_MAJOR = [196, 246.94, 293.66];

let cachedNoise: AudioBuffer | null = null;

/** The shared 0.2 s noise buffer, remade when the sample rate differs. */
export function noiseBuffer(context: BaseAudioContext): AudioBuffer {
  if (cachedNoise && cachedNoise.sampleRate === context.sampleRate) return cachedNoise;
  cachedNoise = whiteNoise(context, Math.round(context.sampleRate * 0.2));
  return cachedNoise;
}

/** Layer gain for a music volume percent; an unusable volume is silence. */
export function musicLayerGain(musicVolume: number): number {
  if (!Number.isFinite(musicVolume)) return 0;
  return Math.min(3, Math.max(0, musicVolume / 100)) * 0.22;
}

function layerTone(
  context: BaseAudioContext, type: OscillatorType, frequency: number, time: number, length: number, peak: number,
): OscillatorNode {
  const oscillator = context.createOscillator();
  oscillator.type = type;
  oscillator.frequency.setValueAtTime(frequency, time);
  const gain = context.createGain();
  gain.gain.setValueAtTime(LAYER_FLOOR, time);
  gain.gain.exponentialRampToValueAtTime(peak, time + 0.01);
  gain.gain.exponentialRampToValueAtTime(LAYER_FLOOR, time + length);
  oscillator.connect(gain);
  gain.connect(context.destination);
  oscillator.start(time);
  oscillator.stop(time + length + 0.02);
  return oscillator;
}

/** The layer sounds of beat k at audio time T, with beat length b seconds. */
export function scheduleMusicLayer(
  context: BaseAudioContext, level: number, beatIndex: number, time: number, beatSeconds: number, musicVolume: number,
): AudioScheduledSourceNode[] {
  if (!(level > 0)) return [];
  const m = musicLayerGain(musicVolume);
  if (m === 0) return [];
  const nodes: AudioScheduledSourceNode[] = [];

  const onset = time + beatSeconds / 2;
  const hat = context.createBufferSource();
  hat.buffer = noiseBuffer(context);
  const filter = context.createBiquadFilter();
  filter.type = 'highpass';
  filter.frequency.setValueAtTime(7000, onset);
  const hatGain = context.createGain();
  hatGain.gain.setValueAtTime(0.5 * m, onset);
  hatGain.gain.exponentialRampToValueAtTime(LAYER_FLOOR, onset + 0.05);
  hat.connect(filter);
  filter.connect(hatGain);
  hatGain.connect(context.destination);
  hat.start(onset);
  hat.stop(onset + 0.06);
  nodes.push(hat);

  if (level >= 2) {
    const bass = BASS_NOTES[((beatIndex % 4) + 4) % 4];
    nodes.push(layerTone(context, 'sine', bass, time, Math.min(0.45, 0.8 * beatSeconds), 0.9 * m));
  }
  if (level >= 3 && beatIndex % 2 === 0) {
    const chord = Math.floor(beatIndex / 2) % 2 === 0 ? A_MAJOR : G_MAJOR;
    const length = Math.min(1.2, 1.6 * beatSeconds);
    for (const f of chord) nodes.push(layerTone(context, 'triangle', f, time, length, 0.18 * m));
  }
  return nodes;
}
