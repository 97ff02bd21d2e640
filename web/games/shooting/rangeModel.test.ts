import { PerspectiveCamera, Vector3 } from 'three';
import {
  CONVEYOR_HALF, TARGET_DEPTH, aimTopPercent, cannonFallAngle, chooseAim, conveyorX, flightBeats, flightPose,
  hasWrapped, leadX, missOffset, paintballFallAngle, rangeCamera, rangeLayouts, shotEnd, targetOfBeat, targetPictureOf, wrap,
  type AimTarget,
} from './rangeModel';

describe('conveyor', () => {
  it('sets the cannon conveyor back 0.62 beats at 60 BPM: target 0 stands 1.271 left at the first beat', () => {
    const f = flightBeats('cannon', 1000);
    expect(f).toBeCloseTo(0.62, 12);
    expect(conveyorX(0, 0, f)).toBeCloseTo(-1.271, 9);
    expect(conveyorX(0, 0, f)).toBeCloseTo(leadX(f), 9);
    expect(conveyorX(0, 0.62, f)).toBeCloseTo(0, 9);
  });

  it.each([
    ['cannon', 1000, 0],
    ['cannon', 1000, 5],
    ['paintball', 600, 13],
    ['paintball', 1111, 30],
  ] as const)('%s at %d ms per beat: the target of beat %d crosses the centre line one flight after its beat', (scene, interval, k) => {
    const f = flightBeats(scene, interval);
    const id = targetOfBeat(k);
    expect(conveyorX(id, k, f)).toBeCloseTo(leadX(f), 9);
    expect(conveyorX(id, k + f, f)).toBeCloseTo(0, 9);
  });

  it.each([[0, 0], [1, 11], [11, 1], [12, 0], [25, 11]])('beat %d aims at target %d', (beat, target) => {
    expect(targetOfBeat(beat)).toBe(target);
  });

  it('moves right one spacing per beat and stays within the conveyor during the lead-in', () => {
    expect(conveyorX(3, 1.5, 0.2) - conveyorX(3, 0.5, 0.2)).toBeCloseTo(2.05, 9);
    for (let p = -3.5; p < 3; p += 0.25) {
      for (let id = 0; id < 12; id += 1) {
        const x = conveyorX(id, p, 0.43);
        expect(x).toBeGreaterThanOrEqual(-CONVEYOR_HALF);
        expect(x).toBeLessThan(CONVEYOR_HALF);
      }
    }
  });

  it.each([
    [12, 12.2, false],
    [12.2, -12.2, true],
    [-3, -3.1, false],
  ])('from x %d to %d has wrapped: %s', (before, after, wrapped) => {
    expect(hasWrapped(before, after)).toBe(wrapped);
  });

  it('wraps to a non-negative remainder', () => {
    expect([wrap(-1, 12), wrap(25, 12), wrap(0, 12)]).toEqual([11, 1, 0]);
  });

  it('has no flight in beats for a tempo it cannot know', () => {
    expect(flightBeats('cannon', 0)).toBe(0);
  });
});

describe('aim and landing', () => {
  it.each([
    [-200, 60, -1.2505],
    [230, 60, 1.2505],
    [0, 60, 0.9225],
    [-100, 40, -2.05 * (0.45 + 0.16 * (60 / 110))],
    [50, 200, 0.9225],
  ])('a wide shot with error %d and perfect window %d lands at x %d', (error, window, x) => {
    expect(missOffset(error, window)).toBeCloseTo(x, 9);
  });

  const targets: AimTarget[] = [
    { id: 0, x: -1.4, standing: false },
    { id: 1, x: 0.6, standing: true },
    { id: 2, x: -3.3, standing: true },
  ];

  it.each([
    ['cannon', 'perfect', 13, 11],
    ['cannon', 'far', 0, 0],
    ['cannon', 'miss', 0, null],
    ['paintball', 'early', 0, 1],
    ['paintball', 'miss', 0, null],
  ] as const)('%s shot graded %s on beat %d aims at %s', (scene, kind, index, aim) => {
    expect(chooseAim(scene, { kind, index }, targets, 0.62)).toBe(aim);
  });

  it('finds no paintball target when every one is down', () => {
    expect(chooseAim('paintball', { kind: 'perfect', index: 0 }, [{ id: 0, x: 0, standing: false }], 0.5)).toBeNull();
  });

  it.each([
    ['cannon', 1.167 + 0.48 * 0.72 + 0.093],
    ['paintball', 0.84 + 0.48 * 0.68],
  ] as const)('a %s shot lands on its target where it will be after the flight', (scene, y) => {
    const end = shotEnd(scene, { x: -1.271 }, { error: 0 }, 60, 0.62);
    expect(end.x).toBeCloseTo(0, 9);
    expect(end.y).toBeCloseTo(y, 9);
    expect(end.z).toBeCloseTo(TARGET_DEPTH + 0.06, 9);
  });

  it.each([
    ['cannon', 1.167 + 0.34 + 0.093],
    ['paintball', 0.84 + 0.34],
  ] as const)('a wide %s shot lands in front of the line', (scene, y) => {
    expect(shotEnd(scene, null, { error: -200 }, 60, 0.62)).toEqual({ x: expect.closeTo(-1.2505, 9), y: expect.closeTo(y, 9), z: -7.08 });
  });

  it('keeps the variant heights', () => {
    expect(rangeLayouts.cannon.baseHeight).toBeCloseTo(1.167, 9);
    expect(rangeLayouts.cannon.aimHeight).toBeCloseTo(1.656, 9);
    expect(rangeLayouts.paintball.aimHeight).toBeCloseTo(1.214, 9);
  });
});

describe('knock-down angles', () => {
  it.each([
    [0, 0],
    [385, -Math.PI / 2],
    [620, -0.46 * Math.PI],
    [5000, -0.46 * Math.PI],
  ])('cannon target %d ms after the hit tilts %d rad', (elapsed, angle) => {
    expect(cannonFallAngle(elapsed)).toBeCloseTo(angle, 9);
  });

  it.each([
    [0, 0],
    [310, -(1 - (1 - 0.675) ** 2) * (Math.PI / 2)],
    [620, -Math.PI / 2],
    [9999, -Math.PI / 2],
  ])('paintball target %d ms after the hit tilts %d rad', (elapsed, angle) => {
    expect(paintballFallAngle(elapsed)).toBeCloseTo(angle, 9);
  });

  it('wobbles a paintball target after it is down', () => {
    const angles = [480, 500, 540, 580].map(paintballFallAngle);
    expect(angles.some((a) => Math.abs(a + Math.PI / 2) > 0.005)).toBe(true);
  });
});

describe('flightPose', () => {
  const start = { x: 0, y: 0.58, z: 1.05 };
  const end = { x: 1, y: 1.6, z: -7.12 };

  it.each([
    [0, start, 1],
    [1, end, 0.38],
  ])('at r %d it is at its end point with scale %d', (r, at, scale) => {
    const pose = flightPose(start, end, r);
    expect(pose.position.x).toBeCloseTo(at.x, 9);
    expect(pose.position.y).toBeCloseTo(at.y, 9);
    expect(pose.position.z).toBeCloseTo(at.z, 9);
    expect(pose.scale).toBeCloseTo(scale, 9);
  });

  it('rises 0.18 above the straight line at the middle of its eased path', () => {
    const r = 1 - Math.SQRT1_2;
    const pose = flightPose(start, end, r);
    expect(pose.position.y).toBeCloseTo(start.y + (end.y - start.y) * 0.5 + 0.18, 9);
  });
});

describe('aimTopPercent', () => {
  it.each(['cannon', 'paintball'] as const)('matches the %s camera projection of the crosshair point', (scene) => {
    const camera = new PerspectiveCamera(rangeCamera.fov, 16 / 9, rangeCamera.near, rangeCamera.far);
    const { position, lookAt } = rangeCamera;
    camera.position.set(position.x, position.y, position.z);
    camera.lookAt(lookAt.x, lookAt.y, lookAt.z);
    camera.updateMatrixWorld();
    const projected = new Vector3(0, rangeLayouts[scene].aimHeight, TARGET_DEPTH).project(camera);
    expect(aimTopPercent(scene)).toBeCloseTo(((1 - projected.y) / 2) * 100, 6);
  });
});

describe('targetPictureOf', () => {
  it.each([
    ['cannon', 0, 'forest-boar-v1'],
    ['cannon', 5, 'forest-bear-v1'],
    ['cannon', 6, 'forest-boar-v1'],
    ['cannon', 11, 'forest-bear-v1'],
    ['paintball', 4, 'indoor-fox-v1'],
    ['paintball', 5, 'indoor-rabbit-v1'],
    ['paintball', 11, 'indoor-duck-v1'],
  ] as const)('%s target %d shows %s', (scene, id, key) => {
    expect(targetPictureOf(scene, id).key).toBe(key);
  });
});
