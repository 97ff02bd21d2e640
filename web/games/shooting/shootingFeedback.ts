// The texts the shooting game shows for the engine's reports, and how long.
import type { EngineHit } from '../../engine';
import { shotArrivingText, shotLeavingText, type ShootingScene } from './shootingVariant';

export const MISSED_BEAT_TEXT = '漏拍 · 连击中断';
export const EXTRA_TAP_TEXT = '多拍了 · 连击中断';

/** How long each kind of feedback stays up. */
export const feedbackShownMs = {
  perfectResult: 900,
  hit: 1300,
  missedBeat: 900,
  extraTap: 700,
} as const;

type HitText = Pick<EngineHit, 'kind' | 'error' | 'absError' | 'combo'>;

/** The error with a plus when late; 0 and early errors as they are. */
export function signedError(error: number): string {
  return error > 0 ? `+${error}` : `${error}`;
}

function comboSuffix(combo: number): string {
  return combo >= 2 ? ` · ×${combo}` : '';
}

/** The result of a hit: for a perfect shot, what is shown when it lands. */
export function shootingFeedbackText(scene: ShootingScene, hit: HitText): string {
  switch (hit.kind) {
    case 'perfect':
      return `${shotArrivingText[scene]} · ${signedError(hit.error)} ms${comboSuffix(hit.combo)}`;
    case 'miss':
      return hit.error < 0
        ? `提前发射 · 目标未到中线 ${hit.absError} ms`
        : `延后发射 · 目标越过中线 ${hit.absError} ms`;
    default:
      return `命中目标 · ${signedError(hit.error)} ms${comboSuffix(hit.combo)}`;
  }
}

/** What a perfect shot shows while it is still in the air. */
export function shotLeavingFeedback(scene: ShootingScene, hit: Pick<EngineHit, 'error'>): string {
  return `${shotLeavingText[scene]} · ${signedError(hit.error)} ms`;
}
