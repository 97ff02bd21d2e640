// Assessment data for tests: a completed keyboard run with taps at given
// offsets from chosen targets.
import {
  ASSESSMENT_TIMELINE_MS, assessmentProtocol, assessmentTargetTimes, type AssessmentTap, type RhythmAssessmentData,
} from './assessmentProtocol';

export function assessmentData(overrides: Partial<RhythmAssessmentData> = {}): RhythmAssessmentData {
  return {
    ...assessmentProtocol,
    elapsedMs: ASSESSMENT_TIMELINE_MS,
    status: 'completed',
    inputMode: 'keyboard',
    taps: [],
    expectedAtMs: assessmentTargetTimes(),
    ...overrides,
  };
}

/** One keyboard tap per entry: [target index, offset ms from that target]. */
export function tapsAt(entries: Array<[number, number]>): AssessmentTap[] {
  const targets = assessmentTargetTimes();
  return entries.map(([k, offset]) => ({ atMs: targets[k] + offset, source: 'keyboard' }));
}

/** A tap at the given offset on every target. */
export function tapsOnEveryTarget(offset: (k: number) => number | null = () => 0): AssessmentTap[] {
  const entries: Array<[number, number]> = [];
  for (let k = 0; k < assessmentProtocol.targetCount; k += 1) {
    const o = offset(k);
    if (o !== null) entries.push([k, o]);
  }
  return tapsAt(entries);
}
