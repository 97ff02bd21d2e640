// The shots the game hands the stage: one per hit the engine reports.
import type { EngineHit, HitGrade } from '../../engine';

/** How many recent shots the game keeps for the stage. */
export const MAX_SHOT_EVENTS = 24;

export interface ShotEvent {
  id: string;
  kind: HitGrade;
  error: number;
  absError: number;
  index: number;
}

export function shotEventOf(hit: Pick<EngineHit, 'kind' | 'error' | 'absError' | 'index'>, id: string): ShotEvent {
  return { id, kind: hit.kind, error: hit.error, absError: hit.absError, index: hit.index };
}

/** The list with the shot added last, cut to the most recent shots. */
export function appendShotEvent(events: readonly ShotEvent[], event: ShotEvent): ShotEvent[] {
  const next = [...events, event];
  return next.length > MAX_SHOT_EVENTS ? next.slice(next.length - MAX_SHOT_EVENTS) : next;
}
