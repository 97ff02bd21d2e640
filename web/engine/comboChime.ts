// The rising chime of a combo milestone, on a page-wide context of its own.
import { createAudioContext } from './audioContexts';
import { noteSoundPlayed } from './heardSounds';

const CHIME_NOTES = [523.25, 659.25, 783.99];
const CHIME_TOP = 1046.5;
const NOTE_SPACING_S = 0.07;
const NOTE_LENGTH_S = 0.4;

let chimeContext: AudioContext | null = null;
let closeTimer: ReturnType<typeof setTimeout> | undefined;

// An open context keeps sounding (see createAudioContext) and keeps the host
// listening to it: once the last chime has rung out, it is closed, and the
// next milestone opens another.
const CLOSE_AFTER_MS = 1000;

function closeWhenRungOut(context: AudioContext, endsAt: number): void {
  clearTimeout(closeTimer);
  closeTimer = setTimeout(() => {
    if (chimeContext !== context) return;
    chimeContext = null;
    context.close().catch(() => undefined);
  }, Math.max(0, endsAt - context.currentTime) * 1000 + CLOSE_AFTER_MS);
}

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
    const notes = chimeNotes(combo);
    closeWhenRungOut(context, start0 + (notes.length - 1) * NOTE_SPACING_S + NOTE_LENGTH_S);
    notes.forEach((frequency, i) => {
      const start = start0 + i * NOTE_SPACING_S;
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
      oscillator.stop(start + NOTE_LENGTH_S);
    });
  } catch {
    // a chime is decoration; never let it disturb the round
  }
}
