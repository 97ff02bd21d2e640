import { impactProgress, paintColors, particleState, planImpact, type ParticleKind } from './impactModel';

const count = (kinds: ParticleKind[]) =>
  kinds.reduce<Record<string, number>>((acc, k) => ({ ...acc, [k]: (acc[k] ?? 0) + 1 }), {});

describe('planImpact', () => {
  it.each([
    ['cannon', true, false, 950, { ring: 1, spark: 10, smoke: 16 }, '#ffc66d'],
    ['paintball', true, false, 620, { ring: 1, spark: 10, paint: 12 }, '#6fdcff'],
    ['cannon', false, false, 420, { ring: 1, spark: 6 }, '#bca783'],
    ['paintball', false, false, 420, { ring: 1, spark: 6 }, '#ff9d68'],
    ['cannon', true, true, 950, { ring: 1, spark: 10, smoke: 16, sparkle: 14 }, '#ffc66d'],
    ['paintball', false, true, 420, { ring: 1, spark: 6, sparkle: 14 }, '#ff9d68'],
  ] as const)('%s, hit %s, perfect %s: %d ms', (scene, hit, perfect, duration, kinds, color) => {
    const plan = planImpact(scene, hit, perfect, () => 0.5);
    expect(plan.duration).toBe(duration);
    expect(plan.style).toBe(hit ? 'hit' : 'wide');
    expect(count(plan.particles.map((p) => p.kind))).toEqual(kinds);
    expect(plan.particles[0]).toMatchObject({ kind: 'ring', radius: hit ? 0.16 : 0.1, color, additive: true });
  });

  it.each([[0, 0.75], [0.999, 0.75 + 0.45 * 0.999]])('spreads hit sparks evenly at speed 0.28 × %d', (r, factor) => {
    const sparks = planImpact('cannon', true, false, () => r).particles.filter((p) => p.kind === 'spark');
    for (const [i, spark] of sparks.entries()) {
      const angle = (i / 10) * Math.PI * 2;
      expect(spark.velocity.x).toBeCloseTo(Math.cos(angle) * 0.28 * factor, 9);
      expect(spark.velocity.y - 0.08).toBeCloseTo(Math.sin(angle) * 0.28 * factor, 9);
      expect(Math.abs(spark.velocity.z)).toBeLessThanOrEqual(0.06);
    }
  });

  it('paints every droplet of a paintball hit in one colour of the palette', () => {
    for (const r of [0, 0.3, 0.999]) {
      const drops = planImpact('paintball', true, false, () => r).particles.filter((p) => p.kind === 'paint');
      expect(new Set(drops.map((d) => d.color)).size).toBe(1);
      expect(paintColors).toContain(drops[0].color);
      for (const d of drops) expect(d.radius).toBeGreaterThanOrEqual(0.03);
    }
  });

  it('starts cannon smoke 0.32 lower, lighter every third puff', () => {
    const smoke = planImpact('cannon', true, false, () => 0).particles.filter((p) => p.kind === 'smoke');
    expect(smoke.map((s) => s.color).slice(0, 6)).toEqual(['#9a8468', '#9a8468', '#c2ad8c', '#9a8468', '#9a8468', '#c2ad8c']);
    expect(smoke.every((s) => s.offset.y === -0.32 && s.velocity.y >= 0.05 && s.growth === 2.4)).toBe(true);
  });
});

describe('particleState', () => {
  const plan = planImpact('cannon', true, true, () => 0.5);
  const first = (kind: ParticleKind) => plan.particles.find((p) => p.kind === kind)!;

  it.each([
    ['ring', 0.5, 2.2, 0.45],
    ['spark', 0.5, 1, 0.45],
    ['smoke', 0.5, 2.2, 0.45 * 0.55],
    ['sparkle', 1, 1, 0],
  ] as const)('%s at t %d has scale %d and opacity %d', (kind, t, scale, opacity) => {
    const state = particleState(first(kind), t);
    expect(state.scale).toBeCloseTo(scale, 9);
    expect(state.opacity).toBeCloseTo(opacity, 9);
  });

  it('moves a spark three times its velocity by the end, dropping 0.2', () => {
    const spark = first('spark');
    const end = particleState(spark, 1).position;
    expect(end.x).toBeCloseTo(spark.velocity.x * 3, 9);
    expect(end.y).toBeCloseTo(spark.velocity.y * 3 - 0.2, 9);
  });

  it('keeps the ring at the landing point', () => {
    expect(particleState(first('ring'), 0.8).position).toEqual({ x: 0, y: 0, z: 0 });
  });

  it.each([[100, 0, 0], [1050, 0.5, 0.5], [100, 1, 1]])('progress at %d ms of a 950 ms impact made at 100 is within 0..1', (created, fraction, expected) => {
    expect(impactProgress(created + fraction * 950, created, 950)).toBeCloseTo(expected, 9);
    expect(impactProgress(created - 50, created, 950)).toBe(0);
    expect(impactProgress(created + 5000, created, 950)).toBe(1);
  });
});
