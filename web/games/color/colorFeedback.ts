// What the colour game shows for a verdict, the rule line of a cue, the
// displayed streak, and the judgement tone.
import { volumeGain } from '../../engine/audioVolumes';
import { noteSoundPlayed } from '../../engine/heardSounds';
import { colorById, type ColorTask } from './colorModel';
import type { ColorCue } from './colorSession';
import { colorFeedbackLabel, colorTimingGrade, type ColorTimingGrade, type ColorVerdict } from './colorVerdicts';

export interface ColorFeedback {
  beatIndex: number;
  cell: number;
  kind: ColorVerdict;
  good: boolean;
  timing?: ColorTimingGrade;
  text: string;
  /** Round time until which it is shown. */
  until: number;
  id: number;
}

export const colorTimingLabels: Record<ColorTimingGrade, string> = { early: '偏早', perfect: 'Perfect', late: '偏晚' };

export const FEEDBACK_SHOWN_MS = 1150;

export function colorFeedbackTiming(kind: ColorVerdict, error: number | undefined, toleranceMs: number): ColorTimingGrade | undefined {
  if (error === undefined || !Number.isFinite(error)) return undefined;
  if (kind === 'hit') return colorTimingGrade(Math.round(error), toleranceMs);
  if (kind === 'early' || kind === 'late') return kind;
  return undefined;
}

export function colorFeedbackText(kind: ColorVerdict, timing: ColorTimingGrade | undefined): string {
  if (timing) return colorTimingLabels[timing];
  return kind === 'late' ? '反应超时' : colorFeedbackLabel(kind);
}

export function colorFeedbackGlyph(item: Pick<ColorFeedback, 'timing' | 'good'>): string {
  if (item.timing === 'perfect') return '✦';
  if (item.timing === 'early') return '‹';
  if (item.timing === 'late') return '›';
  return item.good ? '✓' : '×';
}

export function colorRuleText(cue: Pick<ColorCue, 'trainingTask' | 'mode' | 'target'>, task: ColorTask = cue.trainingTask): string {
  if (task === 'sync') return '跟着鼓点拍';
  const label = colorById(cue.target)?.label ?? cue.target;
  if (cue.mode === 'react') return `${task === 'reaction' ? '看到' : '鼓点时遇到'}${label}拍`;
  return `遇到${label}停`;
}

/** The judged streak carried on through the shown verdicts of cues not yet judged. */
export function refreshColorStreak(resolvedStreak: number, verdicts: ReadonlyMap<number, ColorVerdict>, firstUnjudged: number): number {
  let streak = resolvedStreak;
  for (let index = firstUnjudged; verdicts.has(index); index += 1) {
    const kind = verdicts.get(index);
    streak = kind === 'hit' || kind === 'held' ? streak + 1 : 0;
  }
  return streak;
}

export function playColorFeedbackTone(context: BaseAudioContext, good: boolean, volume: number): void {
  if (context.state !== 'running') return;
  const gainFactor = volumeGain(volume);
  if (!(gainFactor > 0)) return;
  const t = context.currentTime;
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = good ? 'sine' : 'triangle';
  oscillator.frequency.setValueAtTime(good ? 740 : 190, t);
  oscillator.frequency.exponentialRampToValueAtTime(good ? 1100 : 95, t + 0.1);
  gain.gain.setValueAtTime(0.0001, t);
  gain.gain.exponentialRampToValueAtTime(0.09 * gainFactor + 0.0001, t + 0.008);
  gain.gain.exponentialRampToValueAtTime(0.0001, t + 0.16);
  oscillator.connect(gain);
  gain.connect(context.destination);
  oscillator.onended = () => {
    oscillator.disconnect();
    gain.disconnect();
  };
  oscillator.start(t);
  oscillator.stop(t + 0.17);
  noteSoundPlayed(context, t);
}
