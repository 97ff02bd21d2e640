import { defaultDriveSettings, type DriveSettings } from './driveSettings';
import {
  chooseDriveBpm, chooseDriveDifficulty, chooseDriveTask, driveDurationLabel, drivePreviewSnapshot, driveTaskTexts, newDriveRoute,
} from './driveSetup';

const s = (extra: Partial<DriveSettings> = {}): DriveSettings => ({ ...defaultDriveSettings, ...extra });

it('switches to the challenge and back with the speed kept', () => {
  const hard = chooseDriveDifficulty(s({ speed: 'normal' }), 3);
  expect(hard).toMatchObject({ mode: 'dual', durationSeconds: 90, toleranceMs: 55, goalCount: 5, challengeRules: 'rapid' });
  expect(driveTaskTexts(hard).intro).toBe('路况会突然出现。看清金币和路障，马上判断是否换道。');
  const easy = chooseDriveDifficulty(hard, 1);
  expect(easy).toMatchObject({ mode: 'single', durationSeconds: 60, toleranceMs: 160, goalCount: 10, speed: 'normal' });
  expect(driveTaskTexts(easy)).toEqual({ headline: '收集金币，避开路障', intro: '看准车道，收集金币并避开路障。' });
});

it.each([
  [s({ durationSeconds: 0 }), 'rhythm', { task: 'rhythm', durationSeconds: 60, progression: 'fixed' }],
  [s({ progression: 'ramp', durationSeconds: 120 }), 'free', { task: 'free', durationSeconds: 120, progression: 'fixed' }],
] as const)('choosing a task on %j', (settings, task, expected) => {
  expect(chooseDriveTask(settings, task)).toMatchObject(expected);
});

it.each([
  ['72.4', 72], ['', 30], ['250', 100], ['abc', 60], ['10', 30],
])('reads the beat entry %j as %i', (text, bpm) => {
  expect(chooseDriveBpm(s({ task: 'rhythm' }), text).bpm).toBe(bpm);
});

it('draws a new random route', () => {
  expect(newDriveRoute(s({ route: 'fixed' }), () => 0.5)).toMatchObject({ route: 'random', seed: 1073741824 });
});

it.each([
  [s(), [['preview-0', 0, 1, 'coin', 2030], ['preview-1', 0, 0, 'barrier', 4060]]],
  [s({ task: 'reaction' }), [['preview-0', 0, 1, 'coin', 2030]]],
  [s({ task: 'reaction', mode: 'dual' }), [['preview-0', 0, 1, 'coin', 2030], ['preview-1', 1, 0, 'coin', 4060]]],
] as const)('previews %j', (settings, expected) => {
  const snap = drivePreviewSnapshot(settings);
  expect(snap.targets.map((t) => [t.id, t.car, t.lane, t.kind, Math.round(t.arrivalMs)])).toEqual(expected);
  expect(snap).toMatchObject({ elapsedMs: 0, lanes: [0, 0], trials: [] });
});

it('labels the durations', () => {
  expect([60, 0].map(driveDurationLabel)).toEqual(['60 秒', '不限时']);
});
