// The drum game's rules: phrase names and colours, the line shown for each
// engine report, and the star score of the HUD.
import type { EngineHit, HitGrade, RhythmTrial } from '../../engine';

export interface DrumPhrase {
  index: number;
  name: string;
  color: string;
}

const PHRASES: readonly Omit<DrumPhrase, 'index'>[] = [
  { name: '木鼓练习', color: '#5ac3c5' },
  { name: '光影合奏', color: '#d3a75d' },
  { name: '暮色鼓阵', color: '#9f9ad8' },
];
const PHRASE_BEATS = 8;

export function drumPhrase(beat: number): DrumPhrase {
  const index = Math.floor(Math.max(0, beat - 1) / PHRASE_BEATS) % PHRASES.length;
  return { index, ...PHRASES[index] };
}

/** Which of the four phrase dots (1..4) is lit. */
export function phraseDot(beat: number): number {
  return (Math.max(0, beat - 1) % 4) + 1;
}

export function drumFeedbackText(hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'combo'>): string {
  const suffix = hit.combo >= 2 ? ` · 连击 ${hit.combo}` : '';
  if (hit.kind === 'perfect') return `正中鼓点 · ${hit.error > 0 ? '+' : ''}${hit.error} ms${suffix}`;
  const far = hit.kind === 'far';
  const word = hit.error < 0 ? (far ? '明显早了' : '早了') : far ? '明显晚了' : '晚了';
  return `${word} ${hit.absError} ms${suffix}`;
}

export type DrumReport =
  | { type: 'hit'; hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'combo'> }
  | { type: 'missedBeat' }
  | { type: 'extraTap' };

export interface DrumReaction {
  strike: boolean;
  /** Grade whose hit sound plays, if any. */
  sound: HitGrade | null;
  feedback: { tone: string; text: string };
  hideAfterMs: number;
}

export function drumReaction(report: DrumReport): DrumReaction {
  switch (report.type) {
    case 'hit':
      return {
        strike: true,
        sound: report.hit.kind,
        feedback: { tone: report.hit.kind, text: drumFeedbackText(report.hit) },
        hideAfterMs: 1050,
      };
    case 'missedBeat':
      return { strike: false, sound: null, feedback: { tone: 'miss', text: '漏拍 · 连击中断' }, hideAfterMs: 850 };
    case 'extraTap':
      return { strike: true, sound: 'miss', feedback: { tone: 'miss', text: '多拍了 · 连击中断' }, hideAfterMs: 700 };
  }
}

/** Stars for one trial by its absolute timing error. */
export function drumTrialPoints(absErrorMs: number, perfectWindow: number): number {
  if (absErrorMs <= perfectWindow) return 100;
  if (absErrorMs <= 80) return 70;
  if (absErrorMs <= 150) return 40;
  return 0;
}

export function drumScore(trials: readonly Pick<RhythmTrial, 'timingErrorMs'>[], perfectWindow: number): number {
  let total = 0;
  for (const trial of trials) {
    const error = Math.abs(trial.timingErrorMs);
    // a trial without a usable error earns nothing
    if (Number.isFinite(error)) total += drumTrialPoints(error, perfectWindow);
  }
  return total;
}
