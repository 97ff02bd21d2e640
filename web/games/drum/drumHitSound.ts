// The low drum thump of a strike, played at once on a context of its own
// (not on the beat clock), so a late strike sounds when it is struck.
import { volumeGain, type HitGrade } from '../../engine';
import { createAudioContext } from '../../engine/audioContexts';
import { noteSoundPlayed } from '../../engine/heardSounds';

const FLOOR = 0.001;
const CLOSE_AFTER_MS = 500;

export function playDrumHitSound(
  grade: HitGrade,
  effectsVolume: number,
  openContext: () => AudioContext | null = createAudioContext,
): void {
  const g = volumeGain(effectsVolume);
  if (g === 0) return;
  const context = openContext();
  if (!context) return;
  try {
    context.resume().catch(() => undefined);
    const t = context.currentTime;
    const perfect = grade === 'perfect';
    const oscillator = context.createOscillator();
    oscillator.type = 'sine';
    oscillator.frequency.setValueAtTime(perfect ? 118 : 96, t);
    oscillator.frequency.exponentialRampToValueAtTime(42, t + 0.28);
    const gain = context.createGain();
    gain.gain.setValueAtTime(FLOOR, t);
    gain.gain.exponentialRampToValueAtTime((perfect ? 0.52 : 0.34) * g, t + 0.008);
    gain.gain.exponentialRampToValueAtTime(FLOOR, t + 0.32);
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.start(t);
    oscillator.stop(t + 0.34);
    noteSoundPlayed(context, t);
  } catch {
    // the thump is decoration; a refused node must not disturb the round
  }
  setTimeout(() => {
    context.close().catch(() => undefined);
  }, CLOSE_AFTER_MS);
}
