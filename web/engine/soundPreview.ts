// Short previews of a click or drum voice on one shared page-wide context;
// a new preview cuts the previous one off.
import { createAudioContext, stopNodes } from './audioContexts';
import { scheduleClick, scheduleDrumVoice, type DrumVoice } from './rhythmAudio';
import type { SoundMode } from './audioVolumes';

const PREVIEW_LEAD_SECONDS = 0.025;

let previewContext: AudioContext | null = null;
let previewNodes: AudioScheduledSourceNode[] = [];

async function play(schedule: (context: AudioContext, time: number) => AudioScheduledSourceNode[]): Promise<void> {
  previewContext ??= createAudioContext();
  const context = previewContext;
  if (!context) return;
  try {
    await context.resume();
  } catch {
    return;
  }
  stopNodes(previewNodes);
  previewNodes = schedule(context, context.currentTime + PREVIEW_LEAD_SECONDS);
}

export function previewSoundMode(mode: SoundMode, volume: number = 300): Promise<void> {
  return play((context, time) => scheduleClick(context, mode, time, context.destination, volume));
}

export function previewDrumVoice(voice: DrumVoice, volume: number = 100): Promise<void> {
  return play((context, time) => scheduleDrumVoice(context, voice, time, context.destination, volume, true));
}
