import {
  deformGoalNet, deformHoopNet, goalNetGeometry, goalNetMotion, hoopNetMotion, hoopNetSegments, kickGoalNet, kickHoopNet,
} from './netMotion';
import { goalFrame } from './shotModel';

describe('hoop net', () => {
  const base = hoopNetSegments();

  it('has 360 segments hanging 0.72 deep from a 0.405 ring', () => {
    expect(base.length).toBe(720 * 3);
    let lowest = 0;
    for (let i = 1; i < base.length; i += 3) lowest = Math.min(lowest, base[i]);
    expect(lowest).toBeCloseTo(-0.72, 5);
    expect(Math.hypot(base[0], base[2])).toBeCloseTo(0.405, 5);
  });

  it('stays at rest until kicked and settles 2.6 s after the kick', () => {
    const m = hoopNetMotion();
    const out = new Float32Array(base.length);
    deformHoopNet(m, base, out, 1000, m.shake);
    expect(out).toEqual(base);
    kickHoopNet(m, { x: 0.1, y: 4, z: -16.67 }, 1.62);
    expect(m.shake).toBe(1.62);
    deformHoopNet(m, base, out, 1300, m.shake);
    expect(out).not.toEqual(base);
    expect(out[base.length - 2]).toBeLessThan(base[base.length - 2]);
    deformHoopNet(m, base, out, 3500, m.shake);
    expect(m.shake).toBe(1.62);
    deformHoopNet(m, base, out, 3601, m.shake);
    expect(m.shake).toBe(0);
  });

  it('lets the larger of two kicks win and restarts from the latest kick time', () => {
    const m = hoopNetMotion();
    const out = new Float32Array(base.length);
    deformHoopNet(m, base, out, 500, 0);
    kickHoopNet(m, { x: 5, y: 4, z: -10 }, 1.92);
    kickHoopNet(m, { x: 0, y: 4, z: -16.67 }, 1.62);
    expect(m.shake).toBe(1.92);
    expect(m.kickAt).toBe(500);
    deformHoopNet(m, base, out, 800, m.shake);
    kickHoopNet(m, { x: 0, y: 4, z: -16.67 }, 9);
    expect(m.shake).toBe(2.2);
    expect(m.kickAt).toBe(800);
  });

  it('clamps the kick offset to 0.3', () => {
    const m = hoopNetMotion();
    kickHoopNet(m, { x: 5, y: 4, z: -20 });
    expect([m.cx, m.cz]).toEqual([0.3, -0.3]);
  });
});

describe('goal net', () => {
  const geometry = goalNetGeometry();
  const count = geometry.positions.length / 3;

  it('is made of five panels spanning the frame', () => {
    expect(geometry.panels.map((p) => [p.name, p.count / 6])).toEqual([
      ['back', 24 * 14], ['roof', 24 * 8], ['left', 10 * 14], ['right', 10 * 14], ['floor', 24 * 10],
    ]);
    for (let i = 0; i < geometry.positions.length; i += 3) {
      const z = geometry.positions[i + 2];
      expect(z).toBeLessThanOrEqual(goalFrame.frontZ + 0.001);
      expect(z).toBeGreaterThanOrEqual(goalFrame.backZ - 0.05);
      expect(Math.abs(geometry.positions[i])).toBeLessThanOrEqual(goalFrame.width / 2 + 0.001);
    }
  });

  it.each([
    [{ x: 9, y: 0, z: 0 }, [goalFrame.rearWidth / 2 - 0.18, 0.2]],
    [{ x: -9, y: 9, z: 0 }, [-(goalFrame.rearWidth / 2 - 0.18), goalFrame.height - 0.32]],
    [{ x: 1, y: 1, z: 0 }, [1, 1]],
  ])('moves a kick at %o onto the limits', (point, [px, py]) => {
    const m = goalNetMotion(count);
    kickGoalNet(m, point);
    expect(m.px).toBeCloseTo(px, 9);
    expect(m.py).toBeCloseTo(py, 9);
    expect(m.pz).toBe(goalFrame.backZ);
  });

  it('bulges backward around a kick and comes back to rest', () => {
    const m = goalNetMotion(count);
    const out = new Float32Array(geometry.positions.length);
    deformGoalNet(m, geometry.positions, out, 0);
    kickGoalNet(m, { x: 0, y: 1.2, z: -8.43 }, 2.05);
    deformGoalNet(m, geometry.positions, out, 16);
    expect(m.impulse).toBe(0);
    let deepest = 0;
    for (let now = 32; now < 400; now += 16) {
      deformGoalNet(m, geometry.positions, out, now);
      for (let v = 0; v < count; v += 1) deepest = Math.min(deepest, m.displacement[v]);
    }
    expect(deepest).toBeLessThan(-0.1);
    expect(m.shake).toBeGreaterThan(0);
    let now = 400;
    while (m.shake > 0 && now < 60000) {
      now += 16;
      deformGoalNet(m, geometry.positions, out, now);
    }
    expect(m.shake).toBe(0);
  });

  it('acts on two kicks in one frame as one impulse of the larger strength', () => {
    const one = goalNetMotion(count);
    const two = goalNetMotion(count);
    const out = new Float32Array(geometry.positions.length);
    for (const m of [one, two]) deformGoalNet(m, geometry.positions, out, 0);
    kickGoalNet(one, { x: 0, y: 1, z: 0 }, 2.05);
    kickGoalNet(two, { x: 0, y: 1, z: 0 }, 1.45);
    kickGoalNet(two, { x: 0, y: 1, z: 0 }, 2.05);
    deformGoalNet(one, geometry.positions, out, 16);
    deformGoalNet(two, geometry.positions, out, 16);
    expect(Array.from(two.velocity)).toEqual(Array.from(one.velocity));
  });

  it.each([
    [5000, 1 / 30],
    [1, 1 / 240],
  ])('integrates a frame gap of %i ms as %f s', (gap, dt) => {
    const m = goalNetMotion(count);
    const out = new Float32Array(geometry.positions.length);
    deformGoalNet(m, geometry.positions, out, 0);
    kickGoalNet(m, { x: 0, y: 1, z: 0 }, 2);
    deformGoalNet(m, geometry.positions, out, 0);
    const v = Array.from(m.velocity);
    const d = Array.from(m.displacement);
    deformGoalNet(m, geometry.positions, out, gap);
    const i = v.findIndex((x) => x < -0.5);
    const expectedV = (v[i] - 11 * d[i] * dt) * Math.exp(-3.1 * dt);
    expect(m.velocity[i]).toBeCloseTo(expectedV, 4);
  });
});
