import { defaultDriveSettings, drivePreset, type DriveSettings } from './driveSettings';
import type { DriveTarget } from './driveRoute';
import { DriveSession, driveLaneOk, driveTapLane } from './driveSession';

const base = (extra: Partial<DriveSettings> = {}): DriveSettings => ({ ...defaultDriveSettings, route: 'fixed', ...extra });
const coin = (id: string, arrivalMs: number, lane: 0 | 1, extra: Partial<DriveTarget> = {}): DriveTarget =>
  ({ id, arrivalMs, car: 0, lane, kind: 'coin', simultaneous: false, ...extra });
const barrier = (id: string, arrivalMs: number, lane: 0 | 1, extra: Partial<DriveTarget> = {}): DriveTarget =>
  ({ ...coin(id, arrivalMs, lane, extra), kind: 'barrier' });

/** A session on a hand-made road. */
function onRoad(settings: unknown, targets: DriveTarget[]): DriveSession {
  const session = new DriveSession(settings, { now: () => new Date('2024-05-01T10:00:00Z'), makeId: () => 'trial' });
  session.cachedTargets = targets;
  session.cachedThroughMs = Number.POSITIVE_INFINITY;
  return session;
}

function only(session: DriveSession, t = 100000) {
  session.advance(t);
  return session.trials[0];
}

describe('lane helpers', () => {
  it.each([
    ['single', 0, 'left', 1], ['single', 1, 'left', 0], ['dual', 0, 'right', 1],
    ['hands', 0, 'left', 0], ['hands', 0, 'right', 1], ['pedals', 1, 'right', 1],
  ] as const)('%s from lane %i with the %s hand goes to %i', (mode, lane, hand, to) => {
    expect(driveTapLane(mode, lane, hand)).toBe(to);
  });

  it.each([
    ['coin', 1, 0.61, true], ['coin', 1, 0.6, false], ['barrier', 0, 0.55, true], ['barrier', 0, 0.54, false],
  ] as const)('a %s in lane %i at position %f is ok: %s', (kind, lane, position, ok) => {
    expect(driveLaneOk({ kind, lane }, position)).toBe(ok);
  });

  it('eases a lane change over 150 ms and starts a new change from mid-way', () => {
    const s = onRoad(base(), []);
    s.tap('left', 1000);
    expect(s.laneAt(0, 1000)).toBe(0);
    expect(s.laneAt(0, 1075)).toBeCloseTo(0.5);
    expect(s.laneAt(0, 1150)).toBe(1);
    s.tap('left', 1075);
    expect(s.fromLanes[0]).toBeCloseTo(0.5);
    expect(s.laneAt(0, 1225)).toBe(0);
  });
});

describe('free driving', () => {
  it.each([
    { at: 7000 - 90, kind: 'hit', lane: true },
    { at: 7000 - 75, kind: 'wrongLane', lane: false },
  ])('a tap $at ms into the run for a coin at 7000 is $kind', ({ at, kind, lane }) => {
    const s = onRoad(base(), [coin('0-0', 7000, 1)]);
    expect(s.tap('left', at)).toBe(true);
    expect(only(s)).toMatchObject({ responseKind: kind, laneCorrect: lane, correct: lane, tapAtMs: at, inputSource: 'screen', hand: 'left', tapCount: 1 });
  });

  it('counts a coin the car already waits for as held; in the rhythm task as a miss', () => {
    const free = onRoad(base(), [coin('0-0', 3000, 1), coin('1-0', 7000, 1)]);
    free.tap('left', 1000);
    free.advance(8000);
    expect(free.trials[1]).toMatchObject({ correct: true, responseKind: 'held', held: true, inputSource: 'none', tapAtMs: 7000, tapCount: 0 });
    const rhythm = onRoad(base({ task: 'rhythm' }), [coin('0-0', 3400, 1, { hitMs: 3000 }), coin('1-0', 7400, 1, { hitMs: 7000 })]);
    rhythm.tap('left', 3000);
    rhythm.advance(8000);
    expect(rhythm.trials[0].responseKind).toBe('hit');
    expect(rhythm.trials[1]).toMatchObject({ correct: false, responseKind: 'miss', laneCorrect: true, timingApplicable: true });
  });

  it('records the sensor metadata of the response tap', () => {
    const s = onRoad(base(), [coin('0-0', 7000, 1)]);
    s.tap('left', 5000, { latencyMs: 42, deviceName: 'Left band' });
    expect(only(s)).toMatchObject({ inputSource: 'wrist', inputLatencyMs: 42, inputDeviceName: 'Left band' });
  });
});

describe('rhythm task', () => {
  const road = () => onRoad(base({ task: 'rhythm' }), [coin('0-0', 3400, 1, { hitMs: 3000 })]);

  it.each([
    { taps: [3150], kind: 'hit', error: 150, correct: true },
    { taps: [3170], kind: 'late', error: 170, correct: false },
    { taps: [2800], kind: 'early', error: -200, correct: false },
    { taps: [2860, 3020, 3150], kind: 'duplicate', error: -140, correct: false },
  ])('taps at $taps give $kind', ({ taps, kind, error, correct }) => {
    const s = road();
    for (const at of taps) s.tap('left', at);
    expect(only(s)).toMatchObject({ responseKind: kind, timingErrorMs: error, correct, laneCorrect: true, expectedAtMs: 3000 });
  });
});

describe('reaction task', () => {
  const road = (settings: DriveSettings, arrival: number, lane: 0 | 1 = 0) =>
    onRoad(settings, [coin('0-0', arrival, lane, { hitMs: 3000, cueAtMs: 3000 })]);

  it('points the cue away from the car and keeps that lane', () => {
    const s = road(base({ task: 'reaction' }), 4500);
    expect(s.markCueShown('0-0', 2990)).toBeUndefined();
    expect(s.markCueShown('0-0', 3016)).toBe(1);
    expect(s.markCueShown('0-0', 3200)).toBe(1);
    expect(s.shown.get('0-0')).toEqual({ at: 3016, lane: 1, requiredChange: true });
    expect(s.markCueShown('unknown', 3200)).toBeUndefined();
  });

  it.each([
    { after: 90, kind: 'premature', correct: false },
    { after: 400, kind: 'hit', correct: true },
  ])('a tap $after ms after the cue is $kind', ({ after, kind, correct }) => {
    const s = road(base({ task: 'reaction' }), 4500);
    s.markCueShown('0-0', 3016);
    expect(s.tap('left', 3016 + after)).toBe(true);
    expect(only(s)).toMatchObject({ responseKind: kind, correct, stimulusAtMs: 3016, reactionApplicable: true, reactionTimeMs: after });
  });

  it('refuses taps before the cue and counts them as premature', () => {
    const s = road(base({ task: 'reaction' }), 4500);
    expect(s.tap('left', 2500)).toBe(false);
    expect(s.lanes[0]).toBe(0);
    s.markCueShown('0-0', 3016);
    expect(only(s)).toMatchObject({ responseKind: 'premature', correct: false, tapCount: 1 });
    expect(s.totalTaps).toBe(1);
  });

  it('is late after 300 ms in the rapid challenge', () => {
    const s = road(drivePreset(3, base({ task: 'reaction' })), 3500, 1);
    s.markCueShown('0-0', 3016);
    s.tap('left', 3416);
    expect(only(s)).toMatchObject({ responseKind: 'late', correct: false });
  });

  it('moves the coin once and keeps its lane when the road is generated again', () => {
    const s = new DriveSession(base({ task: 'reaction', difficulty: 2 }));
    s.advance(5400);
    expect(s.cachedTargets.find((t) => t.id === '1-0')?.lane).toBe(0);
    expect(s.markCueShown('1-0', 5400)).toBe(1);
    const before = s.cachedThroughMs;
    s.advance(7000);
    expect(s.cachedThroughMs).toBeGreaterThan(before);
    expect(s.cachedTargets.find((t) => t.id === '1-0')?.lane).toBe(1);
  });
});

describe('rapid challenge', () => {
  const rapidRhythm = () => drivePreset(3, base({ task: 'rhythm' }));

  it('asks a car already in place to hold', () => {
    const s = onRoad(rapidRhythm(), [coin('0-0', 3200, 0, { hitMs: 3000, cueAtMs: 2600 })]);
    expect(s.markCueShown('0-0', 2610)).toBe(0);
    expect(only(s)).toMatchObject({ correct: true, responseKind: 'held', requiredChange: false, timingApplicable: false });
  });

  it('makes any tap in the window wrong, even a refused one', () => {
    const s = onRoad(rapidRhythm(), [coin('0-0', 3200, 0, { hitMs: 3000, cueAtMs: 2600 })]);
    expect(s.tap('left', 2500)).toBe(false);
    s.markCueShown('0-0', 2610);
    expect(only(s)).toMatchObject({ correct: false, requiredChange: false, tapCount: 1 });
  });

  it('accepts one change on the beat after the cue', () => {
    const s = onRoad(rapidRhythm(), [coin('0-0', 3200, 1, { hitMs: 3000, cueAtMs: 2600 })]);
    s.markCueShown('0-0', 2610);
    expect(s.tap('left', 3010)).toBe(true);
    expect(only(s)).toMatchObject({ correct: true, responseKind: 'hit', timingErrorMs: 10 });
  });

  it('needs the cue drawn in free driving, and an undrawn cue still requires a change elsewhere', () => {
    const free = onRoad(drivePreset(3, base()), [coin('0-0', 3000, 0, { cueAtMs: 2360 })]);
    expect(only(free)).toMatchObject({ correct: false, laneCorrect: true, responseKind: 'miss' });
    const rhythm = onRoad(rapidRhythm(), [coin('0-0', 3200, 0, { hitMs: 3000, cueAtMs: 2600 })]);
    expect(only(rhythm)).toMatchObject({ requiredChange: true, correct: false });
  });
});

describe('the end of a run', () => {
  it('ends at the third collision and leaves the rest unresolved, even the pair partner', () => {
    const dual = base({ mode: 'dual', durationSeconds: 0 });
    const s = onRoad(dual, [
      barrier('0-0', 1000, 0), barrier('1-0', 2000, 0),
      barrier('2-0', 3000, 0, { simultaneous: true }), barrier('2-1', 3000, 0, { car: 1, simultaneous: true }),
      coin('3-0', 4000, 0),
    ]);
    const snap = s.advance(10000);
    expect(s.trials.map((t) => t.collision)).toEqual([true, true, true]);
    expect(s).toMatchObject({ endedAtMs: 3000, endReason: 'collisions', collisions: 3, elapsedMs: 3000 });
    expect(snap.elapsedMs).toBe(3000);
    expect(snap.resolved).toHaveLength(3);
    expect(s.tap('left', 3500)).toBeUndefined();
    expect(s.advance(20000).elapsedMs).toBe(3000);
  });

  it('completes at the duration and ignores later taps', () => {
    const s = new DriveSession(base());
    const snap = s.advance(61000);
    expect(snap.elapsedMs).toBe(60000);
    expect(s).toMatchObject({ endedAtMs: 60000, endReason: 'completed' });
    expect(s.tap('left', 60001)).toBeUndefined();
    expect(s.trials).toHaveLength(11);
  });

  it('never runs out without a duration', () => {
    const s = new DriveSession(base({ durationSeconds: 0 }));
    s.advance(300000);
    expect(s.ended).toBe(false);
    expect(s.trials.length).toBeGreaterThan(50);
  });
});

describe('waiting for taps on their way', () => {
  // A wrist tap made 90 ms before a coin arrives reaches the page 250 ms after it was made.
  it.each([
    { settle: 0, kept: false },
    { settle: 100, kept: false },
    { settle: 350, kept: true },
  ])('a target waits $settle ms after its arrival: a late-arriving tap counts $kept', ({ settle, kept }) => {
    const s = onRoad(base(), [coin('0-0', 7000, 1)]);
    s.settleMs = settle;
    const snap = s.advance(7000 - 90 + 250);
    expect(snap.elapsedMs).toBe(7160);
    expect(snap.lanes[0]).toBe(0);
    expect(s.tap('left', 7000 - 90, { latencyMs: 250 })).toBe(kept ? true : undefined);
    s.advance(7400);
    expect(s.trials[0]).toMatchObject(kept ? { responseKind: 'hit', inputSource: 'wrist' } : { responseKind: 'miss', inputSource: 'none' });
  });

  it('judges the held-back target when the run is stopped, with the tap made before the stop', () => {
    const s = onRoad(base(), [coin('0-0', 7000, 1)]);
    s.settleMs = 350;
    s.advance(7100);
    expect(s.tap('left', 6910)).toBe(true);
    s.finish(7100);
    expect(s.trials[0]).toMatchObject({ responseKind: 'hit' });
  });

  it('completes at the duration once the wait after it is over', () => {
    const s = new DriveSession(base());
    s.settleMs = 350;
    expect(s.advance(60200)).toMatchObject({ elapsedMs: 60000 });
    expect(s.ended).toBe(false);
    s.advance(60350);
    expect(s).toMatchObject({ endedAtMs: 60000, endReason: 'completed' });
    expect(s.trials).toHaveLength(11);
  });
});

describe('taps and snapshots', () => {
  it.each([
    { t: -1 }, { t: Number.NaN }, { t: Number.POSITIVE_INFINITY }, { t: 61000 },
  ])('ignores a tap at $t', ({ t }) => {
    const s = new DriveSession(base());
    expect(s.tap('left', t)).toBeUndefined();
    expect(s.totalTaps).toBe(0);
  });

  it('ignores taps at or before the last resolved arrival and advances to a later tap first', () => {
    const s = onRoad(base(), [coin('0-0', 3000, 1), coin('1-0', 9000, 0)]);
    expect(s.tap('left', 4000)).toBe(true);
    expect(s.trials).toHaveLength(1);
    expect(s.tap('left', 2999)).toBeUndefined();
    expect(s.tap('left', 3000)).toBeUndefined();
    expect(s.totalTaps).toBe(1);
  });

  it('restarts the change timer on a tap to the current side in the hands mode', () => {
    const s = onRoad(base({ mode: 'hands' }), []);
    expect(s.tap('left', 500)).toBe(true);
    expect(s.changedAt[0]).toBe(500);
    expect(s.lanes[0]).toBe(0);
    s.tap('right', 900);
    expect(s.lanes[0]).toBe(1);
  });

  it('shows targets within one road length, and cued ones from their cue', () => {
    const s = new DriveSession(base());
    expect(s.advance(0).targets.map((t) => t.id)).toEqual(['0-0']);
    expect(s.advance(5300).targets.map((t) => t.id)).toEqual(['0-0', '1-0']);
    const cued = onRoad(base({ task: 'reaction' }), [coin('0-0', 4500, 0, { hitMs: 3000, cueAtMs: 3000 })]);
    expect(cued.advance(2999).targets).toEqual([]);
    expect(cued.advance(3000).targets.map((t) => t.id)).toEqual(['0-0']);
  });

  it('moves the second car only in the dual mode', () => {
    const s = onRoad(base({ mode: 'dual' }), []);
    s.tap('right', 100);
    expect(s.advance(400).lanes).toEqual([0, 1]);
    const single = onRoad(base({ mode: 'single' }), []);
    single.tap('right', 100);
    expect(single.advance(400).lanes).toEqual([1, 0]);
  });
});
