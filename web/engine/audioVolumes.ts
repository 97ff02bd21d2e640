// Volume percentages, their gains and the stored sound settings.
import { readStored, writeStored } from './localStore';

export interface AudioVolumes {
  effects: number;
  music: number;
}

export const AUDIO_VOLUMES_KEY = 'corvina-audio-volumes-v1';
export const SOUND_MODE_KEY = 'rhythm-sound-mode-v1';

export const MAX_VOLUME_PERCENT = 300;
export const defaultAudioVolumes: Readonly<AudioVolumes> = Object.freeze({ effects: 300, music: 300 });

export type SoundMode = 'classic' | 'bright' | 'wood' | 'strong' | 'soft';
export const SOUND_MODES: readonly SoundMode[] = ['classic', 'bright', 'wood', 'strong', 'soft'];

export function isSoundMode(value: unknown): value is SoundMode {
  return typeof value === 'string' && (SOUND_MODES as readonly string[]).includes(value);
}

/** Whole percent 0..300; anything unusable (NaN, a word, null) is 0. */
export function normalizeVolume(value: unknown): number {
  const n = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(n)) return 0;
  return Math.min(MAX_VOLUME_PERCENT, Math.max(0, Math.round(n)));
}

/** Gain 0..3 for a percent; 100 % is gain 1. */
export function volumeGain(percent: unknown): number {
  return normalizeVolume(percent) / 100;
}

export function normalizeAudioVolumes(value: unknown): AudioVolumes {
  if (typeof value !== 'object' || value === null) return { ...defaultAudioVolumes };
  const record = value as Record<string, unknown>;
  return {
    effects: 'effects' in record ? normalizeVolume(record.effects) : defaultAudioVolumes.effects,
    music: 'music' in record ? normalizeVolume(record.music) : defaultAudioVolumes.music,
  };
}

export function loadAudioVolumes(): AudioVolumes {
  try {
    return normalizeAudioVolumes(JSON.parse(readStored(AUDIO_VOLUMES_KEY) ?? 'null'));
  } catch {
    return { ...defaultAudioVolumes };
  }
}

export function saveAudioVolumes(volumes: AudioVolumes): void {
  writeStored(AUDIO_VOLUMES_KEY, JSON.stringify(normalizeAudioVolumes(volumes)));
}

export function loadSoundMode(): SoundMode {
  const stored = readStored(SOUND_MODE_KEY);
  return isSoundMode(stored) ? stored : 'classic';
}

export function saveSoundMode(mode: SoundMode): void {
  writeStored(SOUND_MODE_KEY, mode);
}
