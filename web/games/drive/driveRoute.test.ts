import { defaultDriveSettings, drivePreset, type DriveSettings } from './driveSettings';
import { driveRequiredLane, generateDriveRoute, xorshift32 } from './driveRoute';

const settings = (extra: Partial<DriveSettings> = {}): DriveSettings => ({ ...defaultDriveSettings, ...extra });

describe('xorshift32', () => {
  it('draws the known first values', () => {
    expect(xorshift32(1)()).toBe(270369 / 2 ** 32);
    const draw = xorshift32(271828);
    expect([draw(), draw(), draw()].map((v) => v.toFixed(6))).toEqual(['0.075715', '0.399728', '0.363497']);
  });

  it('treats seed 0 as 1 and stays in [0, 1)', () => {
    expect(xorshift32(0)()).toBe(xorshift32(1)());
    const draw = xorshift32(2147483647);
    for (let i = 0; i < 1000; i += 1) {
      const v = draw();
      expect(v >= 0 && v < 1).toBe(true);
    }
  });
});

describe('generateDriveRoute', () => {
  it('lays coins every 5250 ms on the default fixed road', () => {
    const route = generateDriveRoute(settings({ route: 'fixed' }), 60000);
    expect(route.map((t) => t.arrivalMs)).toEqual(Array.from({ length: 11 }, (_, i) => 7000 + i * 5250));
    expect(route.every((t) => t.kind === 'coin' && t.car === 0 && t.hitMs === undefined && t.cueAtMs === undefined)).toBe(true);
    expect(route.slice(0, 5).map((t) => t.lane)).toEqual([1, 0, 0, 1, 1]);
    expect(route[3].id).toBe('3-0');
  });

  it('keeps the times and draws the lanes on a random road', () => {
    const route = generateDriveRoute(settings({ route: 'random' }), 60000);
    expect(route.slice(0, 5).map((t) => t.arrivalMs)).toEqual([7000, 12250, 17500, 22750, 28000]);
    expect(route.slice(0, 5).map((t) => t.lane)).toEqual([0, 1, 0, 1, 1]);
  });

  it('is deterministic and only grows at the end with a longer limit', () => {
    const s = settings({ task: 'rhythm', difficulty: 3, mode: 'dual', durationSeconds: 0, route: 'random', seed: 77 });
    const short = generateDriveRoute(s, 20000);
    const long = generateDriveRoute(s, 60000);
    expect(long.slice(0, short.length)).toEqual(short);
    expect(long.length).toBeGreaterThan(short.length);
    expect(generateDriveRoute(s, 60000)).toEqual(long);
  });

  it('stops at the last arrival within the duration', () => {
    const route = generateDriveRoute(settings({ route: 'fixed' }), 1e9);
    expect(route.at(-1)?.arrivalMs).toBe(59500);
    expect(generateDriveRoute(settings({ route: 'fixed' }), 20000).map((t) => t.arrivalMs)).toEqual([7000, 12250, 17500]);
  });

  it('gives nothing for an endless limit without a duration', () => {
    expect(generateDriveRoute(settings({ durationSeconds: 0 }), Number.POSITIVE_INFINITY)).toEqual([]);
  });

  it('puts rhythm targets on beats with arrivals 400 ms later', () => {
    const route = generateDriveRoute(settings({ task: 'rhythm', route: 'fixed' }), 30000);
    expect(route.slice(0, 3).map((t) => [t.hitMs, t.arrivalMs])).toEqual([[3000, 3400], [7000, 7400], [11000, 11400]]);
    expect(route.slice(0, 4).map((t) => t.lane)).toEqual([1, 0, 1, 0]);
    expect(route.every((t) => t.kind === 'coin')).toBe(true);
  });

  it.each([
    { bpm: 30, first: 4000 },
    { bpm: 45, first: 4000 },
    { bpm: 72, first: 3333.33 },
    { bpm: 60, first: 3000 },
  ])('starts the beats at $first ms for $bpm BPM', ({ bpm, first }) => {
    expect(generateDriveRoute(settings({ task: 'rhythm', bpm }), 20000)[0].hitMs).toBeCloseTo(first, 1);
  });

  it('alternates barriers at difficulty 2 in the hands mode', () => {
    const route = generateDriveRoute(settings({ task: 'rhythm', difficulty: 2, route: 'fixed', mode: 'hands' }), 60000);
    expect(route.slice(0, 6).map((t) => [t.hitMs, t.kind, t.lane])).toEqual([
      [3000, 'coin', 1], [6000, 'barrier', 1], [9000, 'coin', 1], [12000, 'coin', 0], [15000, 'barrier', 0], [18000, 'coin', 0],
    ]);
    expect(route.slice(0, 6).map(driveRequiredLane)).toEqual([1, 0, 1, 0, 1, 0]);
  });

  it('cues reaction targets with coins only', () => {
    const route = generateDriveRoute(settings({ task: 'reaction', difficulty: 2, route: 'fixed' }), 60000);
    expect(route.slice(0, 3).map((t) => [t.cueAtMs, t.arrivalMs])).toEqual([[3000, 4150], [5400, 6550], [7800, 8950]]);
    expect(route.every((t) => t.kind === 'coin')).toBe(true);
  });

  it('pairs every third step in the dual mode at difficulty 3', () => {
    const route = generateDriveRoute(settings({ mode: 'dual', difficulty: 3, task: 'rhythm', route: 'fixed' }), 30000);
    const pair = route.filter((t) => t.simultaneous);
    expect(pair.slice(0, 2).map((t) => t.id)).toEqual(['2-0', '2-1']);
    expect(pair[0].arrivalMs).toBe(pair[1].arrivalMs);
    expect(route.filter((t) => t.simultaneous).map((t) => Number(t.id.split('-')[0]) % 3)).toSatisfy((r: number[]) => r.every((x) => x === 2));
  });

  it('never puts more than two steps in a row on one side', () => {
    const route = generateDriveRoute(settings({ mode: 'dual', difficulty: 2, route: 'random', seed: 5, task: 'rhythm' }), 300000);
    const sides = route.map((t) => t.car);
    for (let i = 2; i < sides.length; i += 1) expect(sides[i] === sides[i - 1] && sides[i] === sides[i - 2]).toBe(false);
  });

  it('cues every target of the rapid challenge and pairs odd steps', () => {
    const rapid = drivePreset(3, settings({ task: 'rhythm', seed: 42 }));
    const route = generateDriveRoute(rapid, 90000);
    expect(route.every((t) => t.cueAtMs === (t.hitMs ?? 0) - 400 && t.arrivalMs === (t.hitMs ?? 0) + 200)).toBe(true);
    expect(route.filter((t) => t.simultaneous).every((t) => Number(t.id.split('-')[0]) % 2 === 1)).toBe(true);
    expect(route.some((t) => t.kind === 'barrier')).toBe(true);
    const free = generateDriveRoute({ ...rapid, task: 'free' }, 90000);
    expect(free.every((t) => t.cueAtMs === t.arrivalMs - 640)).toBe(true);
    for (let i = 1; i < free.length; i += 1) {
      if (free[i].id.split('-')[0] !== free[i - 1].id.split('-')[0]) expect(free[i].arrivalMs - free[i - 1].arrivalMs).toBeGreaterThanOrEqual(699.999);
    }
  });

  it('shortens the free gaps as the ramp climbs', () => {
    const route = generateDriveRoute(settings({ progression: 'ramp', durationSeconds: 0 }), 200000);
    const gaps = route.slice(1).map((t, i) => t.arrivalMs - route[i].arrivalMs);
    expect(gaps.at(-1)).toBeLessThan(gaps[0] / 2);
    expect(route.some((t) => t.kind === 'barrier')).toBe(true);
  });
});
