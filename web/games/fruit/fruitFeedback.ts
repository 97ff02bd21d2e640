// What each engine report does in the fruit game: which wave is cut, which
// effects start and which line is shown for how long.
import type { EngineHit } from '../../engine';

export interface FruitFeedback {
  tone: string;
  text: string;
}

export interface FruitReaction {
  /** Beat index whose wave is cut, if any. */
  slice: number | null;
  slash: boolean;
  flash: boolean;
  feedback: FruitFeedback;
  hideAfterMs: number;
}

export type FruitReport =
  | { type: 'hit'; hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'index' | 'combo'> }
  | { type: 'missedBeat' }
  | { type: 'extraTap' };

const signed = (error: number) => `${error > 0 ? '+' : ''}${error}`;

export function fruitFeedbackText(hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'combo'>): string {
  const suffix = hit.kind !== 'miss' && hit.combo >= 2 ? ` · ×${hit.combo}` : '';
  if (hit.kind === 'perfect') return `PERFECT · ${signed(hit.error)} ms${suffix}`;
  if (hit.error < 0) return `早了 ${hit.absError} ms · 切上半段或切空${suffix}`;
  return `晚了 ${hit.absError} ms · 切下半段或切空${suffix}`;
}

export function fruitReaction(report: FruitReport): FruitReaction {
  switch (report.type) {
    case 'hit': {
      const { hit } = report;
      const cut = hit.kind !== 'miss';
      return {
        slice: cut ? hit.index : null,
        slash: true,
        flash: hit.kind === 'perfect',
        feedback: { tone: hit.kind, text: fruitFeedbackText(hit) },
        hideAfterMs: 1100,
      };
    }
    case 'missedBeat':
      return { slice: null, slash: false, flash: false, feedback: { tone: 'miss', text: '漏拍 · 连击中断' }, hideAfterMs: 900 };
    case 'extraTap':
      return { slice: null, slash: true, flash: false, feedback: { tone: 'miss', text: '多拍了 · 连击中断' }, hideAfterMs: 700 };
  }
}
