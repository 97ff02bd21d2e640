import { defaultDriveSettings, drivePreset, type DriveSettings } from './driveSettings';
import type { DriveTarget } from './driveRoute';
import { emptyDriveSnapshot, type DriveTrial } from './driveSession';
import {
  arrivalLineY, carLength, changeLineY, coinBursts, cueBoxLabel, driveSceneLabel, laneFraction, roadBand, sceneTargets, targetY,
} from './driveSceneLayout';

const s = (extra: Partial<DriveSettings> = {}): DriveSettings => ({ ...defaultDriveSettings, ...extra });
const cued = (id: string, lane: 0 | 1): DriveTarget => ({ id, arrivalMs: 4500, car: 0, lane, kind: 'coin', simultaneous: false, hitMs: 3000, cueAtMs: 3000 });
const plain: DriveTarget = { id: '9-0', arrivalMs: 9000, car: 0, lane: 1, kind: 'coin', simultaneous: false };

describe('road geometry', () => {
  it('fits a 1280 x 720 box', () => {
    expect(roadBand(1280, 720)).toEqual({ g: 1188, x0: 46 });
    expect(arrivalLineY(720)).toBeCloseTo(568.8);
    expect(roadBand(600, 720)).toEqual({ g: 600, x0: 0 });
  });

  it.each([
    [false, 0, 0, 0.4], [false, 0, 1, 0.6], [false, 0, 0.5, 0.5],
    [true, 0, 0, 0.35], [true, 0, 1, 0.45], [true, 1, 0, 0.55], [true, 1, 1, 0.65],
  ])('dual %s, car %i at %f sits at %f', (dual, car, position, x) => {
    expect(laneFraction(dual, car, position)).toBeCloseTo(x);
  });

  it('sizes the car by height, or by the band with two cars', () => {
    expect(carLength(720, 1188, false)).toBeCloseTo(144);
    expect(carLength(720, 1188, true)).toBeCloseTo(213.84);
  });

  it('brings a target from just above the top to the arrival line', () => {
    const config = s();
    expect(targetY(config, 7000, 0, 100)).toBeCloseTo(-10);
    expect(targetY(config, 7000, 7000, 100)).toBeCloseTo(79);
    expect(changeLineY(s({ task: 'rhythm' }), 700)).toBeCloseTo(553 - 35.6);
  });
});

describe('sceneTargets', () => {
  const snapshot = { ...emptyDriveSnapshot, elapsedMs: 3016, targets: [cued('0-0', 0), plain] };

  it('reports cued targets while active and draws them in the answered lane', () => {
    const onCueShown = vi.fn(() => 1 as const);
    expect(sceneTargets(snapshot, s({ task: 'reaction' }), true, onCueShown).map((i) => [i.target.id, i.lane])).toEqual([['0-0', 1], ['9-0', 1]]);
    expect(onCueShown).toHaveBeenCalledTimes(1);
    expect(onCueShown).toHaveBeenCalledWith('0-0');
  });

  it('marks nothing while inactive and draws every target in its own lane', () => {
    const onCueShown = vi.fn(() => 1 as const);
    const rapid = drivePreset(3, s({ task: 'reaction' }));
    expect(sceneTargets(snapshot, rapid, false, onCueShown).map((i) => i.lane)).toEqual([0, 1]);
    expect(onCueShown).not.toHaveBeenCalled();
  });

  it('hides an unconfirmed cued target in the rapid challenge only', () => {
    const rapid = drivePreset(3, s({ task: 'rhythm' }));
    expect(sceneTargets(snapshot, rapid, true, () => undefined).map((i) => i.target.id)).toEqual(['9-0']);
    expect(sceneTargets(snapshot, s({ task: 'reaction' }), true, () => undefined).map((i) => i.target.id)).toEqual(['0-0', '9-0']);
  });
});

it('bursts for recent collected coins only', () => {
  const trial = (expectedAtMs: number, correct = true, targetKind: 'coin' | 'barrier' = 'coin') =>
    ({ expectedAtMs, correct, targetKind, car: 1 }) as DriveTrial;
  expect(coinBursts([trial(1000), trial(1500, false), trial(1600, true, 'barrier'), trial(1700), trial(2100)], 2000)).toEqual([
    { car: 1, age: 300 / 650 },
  ]);
});

it.each([
  [s({ task: 'reaction' }), '方向提示出现后换道，金车和蓝车分别独立控制'],
  [s({ task: 'rhythm' }), '金币和路障经过换道线时跟鼓点换道'],
  [s({ mode: 'dual' }), '四车道双车公路，金币和路障从上方出现'],
  [s(), '双车道公路，金币和路障从上方出现'],
])('names the road of %j', (config, label) => {
  expect(driveSceneLabel(config)).toBe(label);
});

it.each([
  [s({ mode: 'dual' }), 1, 0, '蓝车 · 左道'],
  [s({ mode: 'dual' }), 0, 1, '金车 · 右道'],
  [drivePreset(3, s({ mode: 'single' })), 0, 1, '金车 · 右道'],
  [s({ difficulty: 3, challengeRules: 'rapid' }), 0, 0, '方向 · 左道'],
  [s(), 0, 1, '换道 · 右道'],
] as const)('labels the cue box of %j car %i lane %i', (config, car, lane, label) => {
  expect(cueBoxLabel(config, car, lane)).toBe(label);
});
