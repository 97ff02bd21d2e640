import {
  ASSESSMENT_BEAT_MS, assessmentProtocol, assessmentTargetTimes, isAdmissibleTap, isProtocolIntact,
  isTapTimingTrusted, type AssessmentTap,
} from './assessmentProtocol';
import { COUNT_IN_SECONDS, assessmentClickSchedule, countInNumber, timelineMs } from './assessmentClock';
import { assessmentData } from './testData';

describe('the protocol schedule', () => {
  const targets = assessmentTargetTimes();

  it('is frozen at 54 BPM, 60 s, a 100 ms window and 54 targets', () => {
    expect(assessmentProtocol).toEqual({ bpm: 54, durationSeconds: 60, targetWindowMs: 100, targetCount: 54 });
    expect(Object.isFrozen(assessmentProtocol)).toBe(true);
  });

  it('puts each of the 54 targets in the middle of its own beat slot', () => {
    expect(targets).toHaveLength(54);
    expect(targets[0]).toBeCloseTo(555.556, 3);
    expect(targets[53]).toBeCloseTo(59444.444, 3);
    targets.forEach((t, k) => {
      expect(Math.floor(t / ASSESSMENT_BEAT_MS)).toBe(k);
      expect(t - k * ASSESSMENT_BEAT_MS).toBeCloseTo(ASSESSMENT_BEAT_MS / 2, 9);
    });
    expect(54 * ASSESSMENT_BEAT_MS).toBeCloseTo(60000, 9);
  });

  it('schedules three lead-in clicks one beat apart before the first target', () => {
    const start = 10;
    const { leadIns, targets: clicks } = assessmentClickSchedule(start);
    expect(clicks).toHaveLength(54);
    expect(clicks[0] - start).toBeCloseTo(0.5556, 4);
    expect(leadIns.map((t) => Number((start - t).toFixed(2)))).toEqual([2.78, 1.67, 0.56]);
    expect(leadIns[0] - (start - COUNT_IN_SECONDS)).toBeGreaterThan(0);
  });

  it.each([
    [-3200, 3], [-2001, 3], [-2000, 2], [-1000, 1], [-999, 1], [-1, 1],
  ])('shows count-in %d ms as %d', (t, n) => {
    expect(countInNumber(t)).toBe(n);
  });

  it('reads the timeline as heard, through the shared audio clock', () => {
    const plain = { currentTime: 12, baseLatency: 0.01, outputLatency: 0.02 };
    expect(timelineMs(plain, 10, 5100, 5200)).toBeCloseTo(1870, 6);
  });
});

describe('protocol checks', () => {
  it.each([
    ['intact data', {}, true],
    ['another tempo', { bpm: 60 }, false],
    ['another window', { targetWindowMs: 120 }, false],
    ['a short target list', { expectedAtMs: assessmentTargetTimes().slice(1) }, false],
    ['a moved target', { expectedAtMs: assessmentTargetTimes().map((t, k) => (k === 7 ? t + 0.001 : t)) }, false],
    ['a target off by less than the tolerance', { expectedAtMs: assessmentTargetTimes().map((t) => t + 1e-8) }, true],
    ['a text target', { expectedAtMs: assessmentTargetTimes().map((t, k) => (k === 0 ? String(t) : t)) }, false],
  ])('%s: intact %s', (_name, overrides, intact) => {
    expect(isProtocolIntact(assessmentData(overrides as never))).toBe(intact);
  });

  it.each([
    [{ atMs: 0, source: 'keyboard' }, 60000, true],
    [{ atMs: 59999.9, source: 'screen' }, 60000, true],
    [{ atMs: 60000, source: 'keyboard' }, 60000, false],
    [{ atMs: -1, source: 'keyboard' }, 60000, false],
    [{ atMs: 5001, source: 'keyboard' }, 5000, false],
    [{ atMs: 5000, source: 'wrist' }, 5000, true],
    [{ atMs: Number.NaN, source: 'keyboard' }, 60000, false],
    [{ atMs: 10, source: 'mouse' }, 60000, false],
    [null, 60000, false],
  ])('tap %j with %d ms elapsed admissible: %s', (tap, elapsed, ok) => {
    expect(isAdmissibleTap(tap, elapsed)).toBe(ok);
  });

  it.each<[Partial<AssessmentTap>, boolean]>([
    [{}, true],
    [{ latencyMs: 0 }, true],
    [{ latencyMs: 249.9 }, true],
    [{ latencyMs: 250 }, false],
    [{ latencyMs: -1 }, false],
    [{ latencyMs: Number.POSITIVE_INFINITY }, false],
    [{ connectionInterrupted: true }, false],
    [{ connectionInterrupted: false, latencyMs: 30 }, true],
  ])('tap %j trusted: %s', (extra, trusted) => {
    expect(isTapTimingTrusted({ atMs: 100, source: 'wrist', ...extra })).toBe(trusted);
  });
});
