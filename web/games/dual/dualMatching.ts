// Timing windows of the two-hand notes, matching a tap to a note of its hand,
// and grading a hit. Pure; per-hand lists are cached per note list.
import type { Hand } from '../../engine/keyBindings';
import type { DualTarget } from './dualPattern';

export type DualHitGrade = 'perfect' | 'early' | 'late';

/** Taps further than this from a note are never matched to it. */
export const DUAL_MAX_WINDOW_MS = 150;
const WINDOW_SHARE_OF_GAP = 0.45;
const PERFECT_SHARE_OF_WINDOW = 0.6;

export function compareDualTargets(a: DualTarget, b: DualTarget): number {
  if (a.beatIndex !== b.beatIndex) return a.beatIndex - b.beatIndex;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

const byHandCache = new WeakMap<readonly DualTarget[], Record<Hand, DualTarget[]>>();

/** The notes of each hand, sorted by position, then id. */
export function dualTargetsByHand(notes: readonly DualTarget[]): Record<Hand, DualTarget[]> {
  let groups = byHandCache.get(notes);
  if (!groups) {
    groups = {
      left: notes.filter((n) => n.hand === 'left').sort(compareDualTargets),
      right: notes.filter((n) => n.hand === 'right').sort(compareDualTargets),
    };
    byHandCache.set(notes, groups);
  }
  return groups;
}

const usableBeatMs = (beatMs: number) => (Number.isFinite(beatMs) && beatMs > 0 ? beatMs : 0);

/** Each note's window: 0.45 of the gap to its nearer neighbour of the same hand, at most 150 ms. */
export function dualTargetWindowMs(notes: readonly DualTarget[], beatMs: number): Map<string, number> {
  const ms = usableBeatMs(beatMs);
  const windows = new Map<string, number>();
  for (const group of Object.values(dualTargetsByHand(notes))) {
    group.forEach((note, i) => {
      let gap = Number.POSITIVE_INFINITY;
      if (i > 0) gap = Math.min(gap, note.beatIndex - group[i - 1].beatIndex);
      if (i < group.length - 1) gap = Math.min(gap, group[i + 1].beatIndex - note.beatIndex);
      if (group.length === 1) gap = 1;
      windows.set(note.id, Math.min(DUAL_MAX_WINDOW_MS, gap * ms * WINDOW_SHARE_OF_GAP));
    });
  }
  return windows;
}

/** Scored notes by the moment they turn into misses when left untouched. */
export function dualDeadlineOrder(scored: readonly DualTarget[], beatMs: number, windows: Map<string, number>): DualTarget[] {
  const deadline = (n: DualTarget) => n.beatIndex * beatMs + (windows.get(n.id) ?? 0);
  return [...scored].sort((a, b) => deadline(a) - deadline(b));
}

/** Index of the first note whose position is not below `position`. */
export function firstAtOrAfter(sorted: readonly DualTarget[], position: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid].beatIndex < position) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export interface DualMatch {
  target: DualTarget;
  /** Positive: the tap came late. */
  errorMs: number;
}

export function matchDualTap(
  scored: readonly DualTarget[], consumed: ReadonlySet<string>, hand: Hand, tapPosition: number, beatMs: number,
  windows: Map<string, number>,
): DualMatch | undefined {
  if (!Number.isFinite(tapPosition) || !Number.isFinite(beatMs) || beatMs <= 0) return undefined;
  const group = dualTargetsByHand(scored)[hand];
  const start = firstAtOrAfter(group, tapPosition);
  const errorOf = (n: DualTarget) => (tapPosition - n.beatIndex) * beatMs;
  const nearby: DualTarget[] = [];
  for (let i = start - 1; i >= 0 && errorOf(group[i]) <= DUAL_MAX_WINDOW_MS; i -= 1) nearby.unshift(group[i]);
  for (let i = start; i < group.length && errorOf(group[i]) >= -DUAL_MAX_WINDOW_MS; i += 1) nearby.push(group[i]);
  let best: DualMatch | undefined;
  for (const target of nearby) {
    const window = windows.get(target.id);
    const errorMs = errorOf(target);
    if (consumed.has(target.id) || window === undefined || Math.abs(errorMs) > window) continue;
    if (!best || Math.abs(errorMs) < Math.abs(best.errorMs)) best = { target, errorMs };
  }
  return best;
}

/** The level's perfect window, narrowed to 0.6 of the note's window. */
export function gradeDualHit(errorMs: number, levelPerfectMs: number, windowMs: number): DualHitGrade {
  const perfect = Math.max(0, Math.min(levelPerfectMs, PERFECT_SHARE_OF_WINDOW * windowMs));
  if (Math.abs(errorMs) <= perfect) return 'perfect';
  return errorMs < 0 ? 'early' : 'late';
}
