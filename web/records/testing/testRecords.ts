// Builders of stored records for the tests of this folder.
import type { RhythmTrial, SessionRecord } from '../trainingTypes';

let next = 0;

export function trial(timingErrorMs: number, correct = true, extra: Partial<RhythmTrial> = {}): RhythmTrial {
  return { id: `t${next++}`, expectedAtMs: 0, tapAtMs: timingErrorMs, timingErrorMs, correct, reactionTimeMs: Math.abs(timingErrorMs), answeredAt: '', inputSource: 'keyboard', ...extra };
}

export const missed = (): RhythmTrial => trial(500, false, { inputSource: 'none' });
export const extraTap = (): RhythmTrial => trial(-60, false, { extraTap: true });

/** Trials whose accuracy is exactly `percent` of `count`. */
export function trialsAt(percent: number, count = 100): RhythmTrial[] {
  const correct = Math.round((percent / 100) * count);
  return Array.from({ length: count }, (_, i) => (i < correct ? trial(10) : missed()));
}

export function record(fields: Partial<SessionRecord> = {}): SessionRecord {
  return {
    id: `r${next++}`,
    participantId: 'p1',
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt: '2026-03-05T08:00:00.000Z',
    endedAt: '2026-03-05T08:01:00.000Z',
    durationSeconds: 60,
    trials: [],
    mode: 'practice',
    startLevel: 2,
    ...fields,
  };
}
