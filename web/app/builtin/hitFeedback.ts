// The feedback lines the two built-in games show for a graded tap.
import type { EngineHit, HitGrade } from '../../engine';

export interface FeedbackItem {
  tone: HitGrade | string;
  text: string;
}

export const BEAT_HIT_FEEDBACK_MS = 1000;
export const MISSED_BEAT_FEEDBACK_MS = 900;
export const EXTRA_TAP_FEEDBACK_MS = 700;
export const CONTINUE_FEEDBACK_MS = 800;
export const CYCLE_SUMMARY_MS = 2600;

export const missedBeatFeedback: FeedbackItem = { tone: 'miss', text: '漏拍 · 连击中断' };
export const beatHitExtraTapFeedback: FeedbackItem = { tone: 'miss', text: '多拍了 · 连击中断' };
export const continueExtraTapFeedback: FeedbackItem = { tone: 'miss', text: '多拍了' };

const farWord = (error: number): string => (error < 0 ? '明显过早' : '明显过晚');

export function beatHitFeedback(hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'combo'>): FeedbackItem {
  switch (hit.kind) {
    case 'perfect': {
      const combo = hit.combo >= 2 ? ` · ×${hit.combo}` : '';
      return { tone: 'perfect', text: `PERFECT · ${hit.error > 0 ? '+' : ''}${hit.error} ms${combo}` };
    }
    case 'early':
      return { tone: 'early', text: `早了 ${hit.absError} ms` };
    case 'late':
      return { tone: 'late', text: `晚了 ${hit.absError} ms` };
    case 'far':
      return { tone: 'far', text: `${farWord(hit.error)} · ${hit.absError} ms` };
    default:
      return { tone: 'miss', text: 'MISS' };
  }
}

export function continueHitFeedback(hit: Pick<EngineHit, 'kind' | 'error' | 'absError'>): FeedbackItem {
  switch (hit.kind) {
    case 'perfect':
      return { tone: 'perfect', text: '对准' };
    case 'early':
      return { tone: 'early', text: `早了 ${hit.absError} ms` };
    case 'late':
      return { tone: 'late', text: `晚了 ${hit.absError} ms` };
    default:
      return { tone: hit.kind, text: farWord(hit.error) };
  }
}
