// The rising chime of a combo milestone, on a page-wide context of its own.
import { createAudioContext } from './audioContexts';
import { noteSoundPlayed } from './heardSounds';

const CHIME_NOTES = [523.25, 659.25, 783.99];
const CHIME_TOP = 1046.5;

let chimeContext: AudioContext | null = null;

export function chimeNotes(combo: number): number[] {
  return combo >= 50 ? [...CHIME_NOTES, CHIME_TOP] : [...CHIME_NOTES];
}

export function playComboChime(combo: number): void {
  try {
    chimeContext ??= createAudioContext();
    const context = chimeContext;
    if (!context) return;
    if (context.state !== 'running') context.resume().catch(() => undefined);
    const start0 = context.currentTime + 0.02;
    chimeNotes(combo).forEach((frequency, i) => {
      const start = start0 + i * 0.07;
      noteSoundPlayed(context, start);
      const oscillator = context.createOscillator();
      oscillator.type = 'triangle';
      oscillator.frequency.setValueAtTime(frequency, start);
      const gain = context.createGain();
      gain.gain.setValueAtTime(0.0001, start);
      gain.gain.exponentialRampToValueAtTime(0.25, start + 0.01);
      gain.gain.exponentialRampToValueAtTime(0.0001, start + 0.35);
      oscillator.connect(gain);
      gain.connect(context.destination);
      oscillator.start(start);
      oscillator.stop(start + 0.4);
    });
  } catch {
    // a chime is decoration; never let it disturb the round
  }
}
