// The round's pure rules: shot events from graded hits, the shot list and the
// feedback texts.
import type { EngineHit } from '../engine';
import { basketballFinish, isSoccerCenterShot } from './shotModel';

export type Sport = 'basketball' | 'soccer';

export interface ShotEvent {
  id: string;
  kind: EngineHit['kind'];
  error: number;
  absError: number;
  perfectWindow?: number;
  correctWindow?: number;
  intervalMs?: number;
}

export const MAX_SHOTS = 16;
export const SHOT_TEXT_MS = 1300;
export const MISSED_BEAT_TEXT = '漏拍 · 连击中断';
export const MISSED_BEAT_TEXT_MS = 900;
export const EXTRA_TAP_TEXT = '多拍了 · 连击中断';
export const EXTRA_TAP_TEXT_MS = 700;

export const sportTitles: Record<Sport, string> = { basketball: '投篮', soccer: '足球射门' };
export const beatTrackLabels: Record<Sport, string> = { basketball: '节拍投篮区域', soccer: '节拍射门区域' };

export interface RoundWindows {
  perfectWindow: number;
  correctWindow: number;
  intervalMs: number;
}

export function shotEventOf(hit: EngineHit, windows: RoundWindows, id: string): ShotEvent {
  return { id, kind: hit.kind, error: hit.error, absError: hit.absError, ...windows };
}

/** The latest shots, oldest first. */
export function appendShot(shots: readonly ShotEvent[], shot: ShotEvent): ShotEvent[] {
  return [...shots, shot].slice(-MAX_SHOTS);
}

export function shotFeedbackText(sport: Sport, hit: EngineHit, perfectWindow: number, correctWindow: number): string {
  const signed = hit.error > 0 ? `+${hit.error}` : `${hit.error}`;
  const suffix = hit.combo >= 2 ? ` · ×${hit.combo}` : '';
  if (sport === 'basketball') {
    const finish = basketballFinish(hit.error, correctWindow);
    if (finish) {
      const title = finish === 'swish' ? '空心命中' : finish === 'left-rim' ? '左框滚进' : '右框滚进';
      return `${title} · ${signed} ms${suffix}`;
    }
    return hit.error < 0 ? `早了 · 偏左 ${hit.absError} ms` : `晚了 · 偏右 ${hit.absError} ms`;
  }
  if (hit.absError <= correctWindow) {
    const title = isSoccerCenterShot(hit.error, perfectWindow) ? '正中球门' : '球进了';
    return `${title} · ${signed} ms${suffix}`;
  }
  return hit.error < 0 ? `早了 · 射偏左侧 ${hit.absError} ms` : `晚了 · 射偏右侧 ${hit.absError} ms`;
}

export interface FireworkParticle {
  angleDeg: number;
  distance: number;
  delay: number;
  lightness: number;
}

export interface FireworkBurst {
  x: number;
  y: number;
  delay: number;
  hue: number;
  particles: FireworkParticle[];
}

interface BurstSpec {
  top: number;
  bursts: readonly (readonly [number, number, number, number])[];
  count: number;
  particle: (r: number, t: number) => FireworkParticle;
}

const fireworkPlans: Record<Sport, BurstSpec> = {
  basketball: {
    top: 30,
    bursts: [[-86, -16, 0, 42], [0, 8, 0.08, 30], [86, -14, 0.16, 50]],
    count: 20,
    particle: (r, t) => ({ angleDeg: 18 * r + 7 * t, distance: 50 + 10 * (r % 5), delay: 0.012 * (r % 3), lightness: 62 + 10 * (r % 3) }),
  },
  soccer: {
    top: 33,
    bursts: [[-132, 12, 0, 194], [-48, -18, 0.06, 318], [42, -22, 0.12, 48], [132, 10, 0.18, 138]],
    count: 24,
    particle: (r, t) => ({ angleDeg: 15 * r + 9 * t, distance: 58 + 11 * (r % 6), delay: 0.012 * (r % 4), lightness: 60 + 9 * (r % 4) }),
  },
};

/** The celebration's layout: how far from the top (per cent) and its bursts. */
export function fireworksLayout(sport: Sport): { top: number; bursts: FireworkBurst[] } {
  const plan = fireworkPlans[sport];
  return {
    top: plan.top,
    bursts: plan.bursts.map(([x, y, delay, hue], t) => ({
      x, y, delay, hue,
      particles: Array.from({ length: plan.count }, (_, r) => plan.particle(r, t)),
    })),
  };
}
