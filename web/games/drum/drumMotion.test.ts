import {
  DrumAnimator, MISS_RING_COLOR, RING_COLOR, beatHalo, centreRingScale, flatRingScale, impactRing, stickLift, stickPose,
  stickSpan, strikeEnvelope, stripBrightness, warmLightIntensity, type DrumStageInput,
} from './drumMotion';

const input = (patch: Partial<DrumStageInput> = {}): DrumStageInput => ({
  phase: 0, beat: 1, combo: 0, paused: false, strike: 0, hitKind: null, ...patch,
});

describe('strike envelope and stick lift', () => {
  it.each([
    [-1, 0], [0, 1], [115, Math.exp(-1)], [420, Math.exp(-420 / 115)], [421, 0], [1000, 0],
  ])('envelope %i ms after the strike is %d', (e, s) => {
    expect(strikeEnvelope(e)).toBeCloseTo(s, 10);
  });

  it.each([
    // striking, e, phase → lift
    [true, 0, 0.3, 0.025],
    [true, 115, 0.3, 0.025 + (1 - Math.exp(-1)) * 0.8],
    [true, 419, 0.9, 0.025 + (1 - Math.exp(-419 / 115)) * 0.8],
    [true, 420, 0, 0.3],
    [false, 0, 0, 0.3],
    [false, 0, 0.5, 0.92],
    [false, 50, 0.25, 0.3 + 0.62 * 0.5],
  ])('striking %s, %i ms, phase %d', (striking, e, phase, lift) => {
    expect(stickLift(striking, e, phase)).toBeCloseTo(lift, 10);
  });

  it('spans a stick from its hand to its tip', () => {
    const pose = stickPose(-1, 0.3);
    expect(pose.hand).toEqual({ x: -1.65, y: 1.95, z: 2.75 });
    expect(pose.tip).toEqual({ x: -0.37, y: 2.06, z: 0.1 });
    const span = stickSpan(pose);
    expect(span.centre.x).toBeCloseTo(-1.01, 10);
    expect(span.length).toBeCloseTo(Math.hypot(1.28, 0.11, 2.65), 10);
    expect(Math.hypot(span.direction.x, span.direction.y, span.direction.z)).toBeCloseTo(1, 10);
  });
});

describe('rings, halos and lights', () => {
  it.each([
    // ring, e → visible, scale, opacity
    [0, -1, false, 1, 0],
    [0, 0, true, 1, 0.62],
    [0, 240, true, 1 + 1.8, 0.31],
    [0, 480, false, 1, 0],
    [1, 51, false, 1, 0],
    [1, 52, true, 1, 0.62],
    [2, 104 + 479, true, 1 + 3.6 * (479 / 480), 0.62 / 480],
  ])('ring %i at %i ms', (ring, e, visible, scale, opacity) => {
    const pose = impactRing(ring, e);
    expect(pose.visible).toBe(visible);
    expect(pose.scale).toBeCloseTo(scale, 10);
    expect(pose.opacity).toBeCloseTo(opacity, 10);
  });

  it.each([
    // halo, phase → visible, y, z, scale
    [0, 0, true, 1.86, 0, 1.05],
    [0, 0.5, false, 1.76, 0.51, 1.15],
    [1, 0, true, 2.06, -1.02, 0.85],
    [1, 0.5, true, 1.96, -0.51, 0.95],
    [4, 0.25, true, 1.86 + 0.2 * 3.75, -1.02 * 3.75, 0.85],
  ])('halo %i at phase %d', (k, phase, visible, y, z, scale) => {
    const halo = beatHalo(k, phase);
    expect(halo.visible).toBe(visible);
    expect(halo.position.y).toBeCloseTo(y, 10);
    expect(halo.position.z).toBeCloseTo(z, 10);
    expect(halo.scale).toBeCloseTo(scale, 10);
  });

  it.each([
    [0, 0, 0, 0.28 + 0.15],
    [3, 0, 0, 0.28 + 0.3 * (0.5 + 0.5 * Math.sin(1.65))],
    [0, 1000, 40, 0.28 + 0.3 * (0.5 + 0.5 * Math.sin(0.6)) + 0.018 * 16],
  ])('strip %i at %i ms with combo %i', (strip, time, combo, value) => {
    expect(stripBrightness(strip, time, combo)).toBeCloseTo(value, 10);
  });

  it.each([[0, 0, 12], [10, 0, 15.2], [50, 1, 12 + 6.4 + 4]])('warm light at combo %i, envelope %d', (combo, s, value) => {
    expect(warmLightIntensity(combo, s)).toBeCloseTo(value, 10);
  });

  it.each([[0, 1, 1], [0.5, 0.8, 0.65], [1, 1, 0.3]])('phase %d: centre ring %d, flat ring %d', (phase, centre, flat) => {
    expect(centreRingScale(phase)).toBeCloseTo(centre, 10);
    expect(flatRingScale(phase)).toBeCloseTo(flat, 10);
  });
});

describe('DrumAnimator', () => {
  it('alternates the sticks right, left, right, starting with the right', () => {
    const animator = new DrumAnimator();
    const sides: number[] = [];
    for (let strike = 1; strike <= 3; strike += 1) {
      animator.step(16, input({ strike }));
      sides.push(animator.side);
      const pose = animator.step(0, input({ strike }));
      const striking = pose.sticks.find((s) => s.side === animator.side)!;
      const idle = pose.sticks.find((s) => s.side !== animator.side)!;
      expect(striking.tip.y).toBeCloseTo(1.76 + 0.025, 10);
      expect(idle.tip.y).toBeCloseTo(1.76 + 0.3, 10);
      animator.step(500, input({ strike }));
    }
    expect(sides).toEqual([1, -1, 1]);
  });

  it('starts idle, with the last strike long ago', () => {
    const pose = new DrumAnimator().step(16, input({ phase: 0.5 }));
    expect(pose.envelope).toBe(0);
    pose.sticks.forEach((stick) => expect(stick.tip.y).toBeCloseTo(1.76 + 0.92, 10));
    expect(pose.rings.every((r) => !r.visible)).toBe(true);
    expect(pose.drumRock).toBeCloseTo(0, 12);
    expect(pose.headScale).toBe(1);
  });

  it('caps a long frame at 50 ms and stands still while paused', () => {
    const animator = new DrumAnimator();
    animator.step(16, input());
    animator.step(400, input());
    expect(animator.time).toBe(66);
    const before = animator.step(16, input({ paused: true, phase: 0.3 }));
    const still = animator.step(16, input({ paused: true, phase: 0.3 }));
    expect(animator.time).toBe(66);
    expect(still).toEqual(before);
  });

  it('does not take a strike while paused, and takes it once play goes on', () => {
    const animator = new DrumAnimator();
    animator.step(16, input());
    animator.step(16, input({ paused: true, strike: 1 }));
    expect(animator.strikeAt).toBe(-1000);
    animator.step(16, input({ strike: 1 }));
    expect(animator.strikeAt).toBe(32);
    animator.step(16, input({ strike: 1 }));
    expect(animator.strikeAt).toBe(32);
  });

  it('colours the impact rings by the feedback shown', () => {
    const animator = new DrumAnimator();
    expect(animator.step(16, input({ strike: 1, hitKind: 'miss' })).ringColor).toBe(MISS_RING_COLOR);
    expect(animator.step(16, input({ strike: 1, hitKind: 'late' })).ringColor).toBe(RING_COLOR);
    expect(animator.step(16, input({ strike: 1 })).ringColor).toBe(RING_COLOR);
  });

  it('shivers the drum and lights the rings after a strike', () => {
    const animator = new DrumAnimator();
    animator.step(16, input({ strike: 1 }));
    const pose = animator.step(30, input({ strike: 1 }));
    const s = Math.exp(-30 / 115);
    expect(pose.drumRock).toBeCloseTo(Math.sin(0.085 * 30) * s * 0.006, 12);
    expect(pose.headScale).toBeCloseTo(1 - Math.sin(0.09 * 30) * s * 0.003, 12);
    expect(pose.rings.map((r) => r.visible)).toEqual([true, false, false]);
    expect(pose.warmLight).toBeCloseTo(12 + 4 * s, 10);
    expect(pose.strips).toHaveLength(19);
    expect(pose.halos).toHaveLength(5);
  });
});
