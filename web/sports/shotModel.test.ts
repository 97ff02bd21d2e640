import {
  basketPathAt, basketballFinish, basketballShotPlan, basketballStart, goalFrame, isSoccerCenterShot, launchVelocity,
  netBounceVelocity, penaltySpotZ, soccerAimX, soccerRestFade, soccerSpinY,
} from './shotModel';

describe('basketball shot plan', () => {
  it.each([
    [0, 150, 'score', 'swish', 0, 0],
    [-67, 150, 'score', 'swish', -67 / 150 * 0.172, -0.4467],
    [-68, 150, 'score', 'left-rim', -0.39, -68 / 150],
    [150, 150, 'score', 'right-rim', 0.39, 1],
    [151, 150, 'right', undefined, 0.7695, 1.0009],
    [200, 150, 'right', undefined, 2.068, 2],
    [900, 150, 'right', undefined, 2.068, 2],
    [-900, 110, 'left', undefined, -2.068, -2],
    [36, 80, 'score', 'swish', 0.45 * 0.172, 0.45],
    [1, 0, 'score', 'right-rim', 0.39, 1],
    [-1, 0, 'score', 'left-rim', -0.39, -1],
    [2, 0, 'right', undefined, 0.768, 1],
  ])('error %i ms in a %i ms window', (error, windowMs, outcome, finish, x, ratio) => {
    const plan = basketballShotPlan(error, windowMs);
    expect(plan.outcome).toBe(outcome);
    expect(plan.finish).toBe(finish);
    expect(plan.target.x).toBeCloseTo(x, 3);
    expect(plan.timingRatio).toBeCloseTo(ratio, 3);
    expect(plan.target.z).toBe(-16.67);
    expect(basketballFinish(error, windowMs)).toBe(finish);
  });

  it('scores exactly when a finish exists', () => {
    for (const w of [0, 30, 80, 110, 150]) {
      for (let e = -260; e <= 260; e += 1) {
        expect(basketballShotPlan(e, w).outcome === 'score').toBe(basketballFinish(e, w) !== undefined);
      }
    }
  });

  it('flies makes and misses for their set times', () => {
    expect(basketballShotPlan(0, 150).seconds).toBe(1.22);
    expect(basketballShotPlan(120, 150).seconds).toBe(1.2);
    expect(basketballShotPlan(170, 150).seconds).toBe(1.2);
  });
});

describe('made basketball path', () => {
  it('arcs over a control point at 6.25 for every make', () => {
    for (const e of [0, -60, 140]) {
      const plan = basketballShotPlan(e, 150);
      const mid = basketPathAt(basketballStart, plan, plan.seconds / 2).position;
      // quadratic Bezier midpoint = (start + 2 control + target) / 4
      expect(mid.y).toBeCloseTo((basketballStart.y + 2 * 6.25 + plan.target.y) / 4, 6);
    }
  });

  it('starts at the launch point and reaches the target', () => {
    const plan = basketballShotPlan(-20, 150);
    expect(basketPathAt(basketballStart, plan, 0).position).toEqual(basketballStart);
    const end = basketPathAt(basketballStart, plan, plan.seconds).position;
    expect(end.x).toBeCloseTo(plan.target.x, 9);
    expect(end.y).toBeCloseTo(plan.target.y, 9);
  });

  it.each([
    ['swish', 0, [[1.22, false], [1.2201, true]]],
    ['rim', 120, [[1.2, false], [1.46, false], [1.47, true]]],
  ] as const)('%s make reports the score at the right moment', (_name, error, steps) => {
    const plan = basketballShotPlan(error, 150);
    for (const [t, scored] of steps) expect(basketPathAt(basketballStart, plan, t).scored).toBe(scored);
    const drop = basketPathAt(basketballStart, plan, 3).position;
    expect(drop).toEqual({ x: plan.timingRatio * 0.05, y: 4.095, z: -16.67 });
  });
});

describe('football aim', () => {
  const at54 = (error: number, perfectWindow = 150) =>
    soccerAimX({ error, perfectWindow, intervalMs: 60000 / 54, goalWidth: goalFrame.width });

  it.each([
    [0, 0],
    [75, 1.635],
    [-75, -1.635],
    [150, 3.27],
    [172, 3.97],
    [555, 6.9076],
    [5000, 6.9076],
  ])('error %i ms at 54 BPM aims at x %f', (error, x) => {
    expect(at54(error)).toBeCloseTo(x, 3);
  });

  it('moves outward steadily with the error', () => {
    let previous = 0;
    for (let e = 1; e <= 600; e += 1) {
      const x = at54(e, 110);
      expect(x).toBeGreaterThanOrEqual(previous - 1e-9);
      previous = x;
    }
  });

  it.each([
    [24, 80, true], [25, 80, false], [15, 50, true], [9, 30, true], [10, 30, false], [-9, 30, true], [0, 0, true],
  ])('center shot %i ms in a %i ms window: %s', (error, windowMs, center) => {
    expect(isSoccerCenterShot(error, windowMs)).toBe(center);
  });
});

describe('flight rules', () => {
  it('launch velocity lands on the target without damping', () => {
    const from = { x: 0, y: 0.31, z: penaltySpotZ };
    const to = { x: 2, y: 1.3182, z: -8.49 };
    const v = launchVelocity(from, to, 0.92);
    const t = 0.92;
    expect(from.x + v.x * t).toBeCloseTo(to.x, 9);
    expect(from.y + v.y * t - 4.91 * t * t).toBeCloseTo(to.y, 9);
    expect(from.z + v.z * t).toBeCloseTo(to.z, 9);
  });

  it.each([
    [{ x: 2, y: -3, z: -10 }, { x: 0.6, y: -0.6, z: 0.45 }],
    [{ x: 0, y: 1, z: -1 }, { x: 0, y: 0.2, z: 0.12 }],
    [{ x: 0, y: 0, z: 4 }, { x: 0, y: 0, z: 0.24 }],
  ])('net bounce of %o', (v, out) => {
    const r = netBounceVelocity(v);
    expect(r.x).toBeCloseTo(out.x, 9);
    expect(r.y).toBeCloseTo(out.y, 9);
    expect(r.z).toBeCloseTo(out.z, 9);
  });

  it.each([[0, 1], [5000, 1], [5325, 0.5], [5650, 0], [9000, 0]])('rest fade after %i ms is %f', (ms, f) => {
    expect(soccerRestFade(ms)).toBeCloseTo(f, 9);
  });

  it.each([[0, 0], [75, 1.3], [-150, -2.6], [400, 2.6]])('spin for %i ms is %f', (e, s) => {
    expect(soccerSpinY(e)).toBeCloseTo(s, 9);
  });

  it('puts the penalty mark 11 m in front of the goal line', () => {
    expect(penaltySpotZ).toBeCloseTo(1.7953, 4);
  });
});
