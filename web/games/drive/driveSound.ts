// The drive game's own sounds: a short metronome click scheduled on the audio
// clock, and three effect sweeps. Nothing sounds while the context is not running.
import { noteBeatSound, noteOtherSound } from '../../engine/heardSounds';
import type { ClockContext, ClockMapping } from '../../engine/audioClock';
import { leadInGain } from '../../engine/rhythmLeadIn';
import { toneWave } from '../../engine/soundWaves';

export const DRIVE_CLICK_GAIN = 0.045;
export const DRIVE_LEAD_IN_GAIN = DRIVE_CLICK_GAIN * leadInGain;
const EARLIEST_AHEAD_S = 0.005;

export type DriveSoundKind = 'tap' | 'coin' | 'crash';

const effects: Record<DriveSoundKind, { wave: OscillatorType; from: number; to: number }> = {
  tap: { wave: 'sine', from: 340, to: 220 },
  coin: { wave: 'sine', from: 880, to: 1320 },
  crash: { wave: 'triangle', from: 110, to: 45 },
};

/** Context time (s) at which a page time (ms) is heard by the frame's clock mapping, never earlier than just ahead of now. */
export function drivePageToAudioTime(context: ClockContext, pageTime: number, mapping: ClockMapping): number {
  return Math.max(context.currentTime + EARLIEST_AHEAD_S, mapping.toAudio(pageTime));
}

/** A 720 Hz click at a context time; the caller tracks it until it ends. */
export function scheduleDriveClick(context: AudioContext, at: number, gain = DRIVE_CLICK_GAIN): OscillatorNode {
  // It starts at its full level: it passes a listener's threshold at once;
  // put on the clock too late, it starts now.
  const begin = Math.max(at, context.currentTime);
  noteBeatSound(
    context, at, toneWave({ type: 'sine', startHz: 720, begin, floor: gain, peak: gain, peakAt: begin }), begin > at ? begin : undefined,
  );
  const osc = context.createOscillator();
  const amp = context.createGain();
  osc.type = 'sine';
  osc.frequency.setValueAtTime(720, at);
  amp.gain.setValueAtTime(gain, at);
  amp.gain.exponentialRampToValueAtTime(0.001, at + 0.06);
  osc.connect(amp);
  amp.connect(context.destination);
  osc.start(at);
  osc.stop(at + 0.065);
  return osc;
}

export function playDriveSound(context: AudioContext | null, kind: DriveSoundKind): void {
  if (!context || context.state !== 'running') return;
  const { wave, from, to } = effects[kind];
  const at = context.currentTime;
  noteOtherSound(context, at);
  try {
    const osc = context.createOscillator();
    const amp = context.createGain();
    osc.type = wave;
    osc.frequency.setValueAtTime(from, at);
    osc.frequency.exponentialRampToValueAtTime(to, at + 0.1);
    amp.gain.setValueAtTime(0.04, at);
    amp.gain.exponentialRampToValueAtTime(0.001, at + 0.15);
    osc.connect(amp);
    amp.connect(context.destination);
    osc.start(at);
    osc.stop(at + 0.16);
  } catch {
    // a closing context costs only this sound
  }
}
