// Which cue the colour round shows at a round time, and the coming change of
// target or rule announced ahead of it.
import { colorAlternatesRules } from './colorModel';
import type { ColorCue, ColorSession } from './colorSession';

export interface ColorCueOnScreen {
  /** The index of the current cue, kept within the round. */
  currentIndex: number;
  cue: ColorCue | undefined;
  /** Whether the current cue is on screen at displayMs. */
  onScreen: boolean;
}

export function colorCueAt(session: ColorSession, displayMs: number, started: boolean): ColorCueOnScreen {
  const total = session.cueCount;
  const timeIndex = Number.isFinite(displayMs) ? Math.floor(displayMs / session.intervalMs) : 0;
  const currentIndex = Math.max(0, Math.min(timeIndex, Number.isFinite(total) ? total - 1 : timeIndex));
  const cue = session.cue(currentIndex);
  const onScreen = started && cue !== undefined && displayMs >= cue.onsetMs && displayMs < cue.endMs && displayMs < session.durationMs;
  return { currentIndex, cue, onScreen };
}

/** The nearer coming target or rule change, when it is at most four cues away. */
export function comingChange(session: ColorSession, current: number): { cue: ColorCue; steps: number } | null {
  const candidates: number[] = [];
  const every = session.switchInterval;
  if (every > 0) candidates.push((Math.floor(current / every) + 1) * every);
  if (colorAlternatesRules(session.config)) candidates.push((Math.floor(current / 16) + 1) * 16);
  if (candidates.length === 0) return null;
  const next = Math.min(...candidates);
  const steps = next - current;
  if (steps > 4) return null;
  const cue = session.cue(next);
  return cue ? { cue, steps } : null;
}
