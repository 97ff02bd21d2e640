// Browser-storage entries the root keeps: the selected participant, the play
// mode and the smart-tempo switch. Reads that fail give the defaults; writes
// that fail are ignored.
import { browserStorage } from '../host/browserStorage';

export const SELECTED_PARTICIPANT_KEY = 'tempovia-selected-participant-v1';
export const PLAY_MODE_KEY = 'cv-rhythm-play-mode';
export const SMART_TEMPO_KEY = 'cv-rhythm-smart-tempo';

export type PlayMode = 'levels' | 'free';

function read(key: string): string | null {
  try {
    return browserStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    browserStorage()?.setItem(key, value);
  } catch {
    // The value still holds for this run.
  }
}

export function loadSelectedParticipantId(): string {
  return read(SELECTED_PARTICIPANT_KEY) ?? '';
}

export function saveSelectedParticipantId(id: string): void {
  write(SELECTED_PARTICIPANT_KEY, id);
}

export function loadPlayMode(): PlayMode {
  return read(PLAY_MODE_KEY) === 'free' ? 'free' : 'levels';
}

export function savePlayMode(mode: PlayMode): void {
  write(PLAY_MODE_KEY, mode);
}

export function loadSmartTempo(): boolean {
  return read(SMART_TEMPO_KEY) !== 'off';
}

export function saveSmartTempo(on: boolean): void {
  write(SMART_TEMPO_KEY, on ? 'on' : 'off');
}
