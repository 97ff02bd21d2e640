import {
  defaultDriveSettings, driveChangeLineLeadMs, driveIsRapidChallenge, driveLevelAt, drivePreset, driveProgress,
  driveTaskTitle, driveTimeAtProgress, driveTravelMs, driveUsesRamp, normalizeDriveSettings, randomDriveSeed,
  type DriveSettings,
} from './driveSettings';
import { DRIVE_SETTINGS_KEY, loadDriveSettings, saveDriveSettings } from './driveSettingsStorage';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

const withTask = (extra: Record<string, unknown>) => normalizeDriveSettings({ task: 'free', ...extra });

describe('normalizeDriveSettings', () => {
  it.each([
    { input: { toleranceMs: 500 }, key: 'toleranceMs', value: 180 },
    { input: { toleranceMs: 500, difficulty: 3, challengeRules: 'rapid' }, key: 'toleranceMs', value: 55 },
    { input: { toleranceMs: 10, difficulty: 3, challengeRules: 'rapid' }, key: 'toleranceMs', value: 40 },
    { input: { bpm: 120 }, key: 'bpm', value: 100 },
    { input: { bpm: '72' }, key: 'bpm', value: 60 },
    { input: { bpm: 72.5 }, key: 'bpm', value: 73 },
    { input: { bpm: Number.NaN }, key: 'bpm', value: 60 },
    { input: { goalCount: 2 }, key: 'goalCount', value: 3 },
    { input: { seed: 0 }, key: 'seed', value: 1 },
    { input: { seed: 1e12 }, key: 'seed', value: 2147483647 },
    { input: { durationSeconds: 99999 }, key: 'durationSeconds', value: 3600 },
    { input: { durationSeconds: null }, key: 'durationSeconds', value: 60 },
    { input: { difficulty: 7 }, key: 'difficulty', value: 3 },
    { input: { mode: 'triple' }, key: 'mode', value: 'single' },
    { input: { speed: 'warp' }, key: 'speed', value: 'slow' },
    { input: { task: 'race' }, key: 'task', value: 'free' },
    { input: { route: 'other' }, key: 'route', value: 'fixed' },
    { input: { route: undefined }, key: 'route', value: 'fixed' },
    { input: { progression: 'ramp', task: 'rhythm' }, key: 'progression', value: 'fixed' },
    { input: { progression: 'ramp' }, key: 'progression', value: 'ramp' },
  ])('$key of $input is $value', ({ input, key, value }) => {
    expect(withTask(input)[key as keyof DriveSettings]).toBe(value);
  });

  it('keeps the rapid rules only at difficulty 3', () => {
    expect(withTask({ difficulty: 3, challengeRules: 'rapid' }).challengeRules).toBe('rapid');
    expect(withTask({ difficulty: 2, challengeRules: 'rapid' })).not.toHaveProperty('challengeRules');
    expect(withTask({ difficulty: 3, challengeRules: 'other' })).not.toHaveProperty('challengeRules');
  });

  it.each([[{}], [null], ['text'], [[1, 2]]])('reads %j as the older format', (input) => {
    expect(normalizeDriveSettings(input)).toEqual({
      ...defaultDriveSettings, durationSeconds: 0, progression: 'ramp', route: 'fixed', seed: 0,
    });
  });

  it('reads an older setting with a seed and a duration as given, still ramping', () => {
    expect(normalizeDriveSettings({ seed: 9, durationSeconds: 90, progression: 'fixed' })).toMatchObject({
      seed: 9, durationSeconds: 90, progression: 'ramp', task: 'free',
    });
  });

  it('is stable for normalised settings', () => {
    const s = normalizeDriveSettings({ ...defaultDriveSettings, difficulty: 3, challengeRules: 'rapid', mode: 'dual' });
    expect(normalizeDriveSettings(s)).toEqual(s);
  });
});

describe('drivePreset', () => {
  it('sets the challenge over speed and task and drops it again for the first preset', () => {
    const base = { ...defaultDriveSettings, speed: 'fast' as const, task: 'rhythm' as const, bpm: 80 };
    const hard = drivePreset(3, base);
    expect(hard).toMatchObject({ mode: 'dual', durationSeconds: 90, toleranceMs: 55, goalCount: 5, speed: 'fast', task: 'rhythm', bpm: 80, challengeRules: 'rapid' });
    expect(driveIsRapidChallenge(hard)).toBe(true);
    const easy = drivePreset(1, hard);
    expect(easy).toMatchObject({ mode: 'single', durationSeconds: 60, toleranceMs: 160, goalCount: 10, speed: 'fast' });
    expect(easy).not.toHaveProperty('challengeRules');
    expect(drivePreset(2, easy)).toMatchObject({ mode: 'hands', toleranceMs: 120, difficulty: 2 });
  });

  it('resets a ramp to fixed', () => {
    expect(drivePreset(2, { ...defaultDriveSettings, progression: 'ramp' }).progression).toBe('fixed');
  });
});

describe('drive settings storage', () => {
  it('gives the defaults with nothing stored', () => {
    expect(loadDriveSettings()).toEqual(defaultDriveSettings);
    expect(loadDriveSettings()).not.toBe(defaultDriveSettings);
  });

  it('reads a stored difficulty 3 as the rapid challenge', () => {
    localStorage.setItem(DRIVE_SETTINGS_KEY, JSON.stringify({ task: 'free', difficulty: 3 }));
    expect(loadDriveSettings()).toMatchObject({ difficulty: 3, challengeRules: 'rapid', toleranceMs: 55 });
    const direct = normalizeDriveSettings({ task: 'free', difficulty: 3 });
    expect(direct).not.toHaveProperty('challengeRules');
    expect(direct.toleranceMs).toBe(160);
  });

  it.each(['{not json', 'null'])('falls back to the defaults for %s', (text) => {
    localStorage.setItem(DRIVE_SETTINGS_KEY, text);
    const loaded = loadDriveSettings();
    if (text === 'null') expect(loaded.task).toBe('free');
    else expect(loaded).toEqual(defaultDriveSettings);
  });

  it('saves normalised settings and survives a failing storage', () => {
    saveDriveSettings({ ...defaultDriveSettings, bpm: 300 });
    expect(JSON.parse(localStorage.getItem(DRIVE_SETTINGS_KEY) ?? '')).toMatchObject({ bpm: 100 });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => saveDriveSettings(defaultDriveSettings)).not.toThrow();
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('locked');
    });
    expect(loadDriveSettings()).toEqual(defaultDriveSettings);
  });
});

describe('road timing', () => {
  const ramp = { ...defaultDriveSettings, progression: 'ramp' as const };

  it.each([
    { speed: 'slow', travel: 7000 },
    { speed: 'normal', travel: 5200 },
    { speed: 'fast', travel: 3800 },
  ] as const)('a $speed road takes $travel ms', ({ speed, travel }) => {
    expect(driveTravelMs({ speed })).toBe(travel);
    expect(driveProgress({ ...defaultDriveSettings, speed }, travel * 2)).toBeCloseTo(2);
    expect(driveTimeAtProgress({ ...defaultDriveSettings, speed }, 2)).toBeCloseTo(travel * 2);
  });

  it('speeds up along the ramp and keeps the top speed after 160 s', () => {
    expect(driveProgress(ramp, 20000)).toBeCloseTo(21500 / 7000, 9);
    expect(driveProgress(ramp, 160000)).toBeCloseTo(256000 / 7000, 9);
    expect(driveTimeAtProgress(ramp, 256000 / 7000 + 1) - 160000).toBeCloseTo(7000 / 2.2, 6);
    expect(driveProgress(ramp, -5)).toBe(0);
  });

  it.each([0, 1, 3.07, 20, 36.5, 37, 80])('inverts the ramp at progress %f', (p) => {
    expect(driveProgress(ramp, driveTimeAtProgress(ramp, p))).toBeCloseTo(p, 9);
  });

  it.each([
    { t: 59999, level: 4 },
    { t: 60000, level: 5 },
    { t: 10_000_000, level: 10 },
    { t: -100, level: 2 },
  ])('ramp level at $t ms from difficulty 2 is $level', ({ t, level }) => {
    expect(driveLevelAt({ ...ramp, difficulty: 2 }, t)).toBe(level);
    expect(driveLevelAt({ ...defaultDriveSettings, difficulty: 2 }, t)).toBe(2);
  });

  it('ramps only in free driving, where an absent progression counts as a ramp', () => {
    expect(driveUsesRamp({})).toBe(true);
    expect(driveUsesRamp({ task: 'rhythm', progression: 'ramp' })).toBe(false);
    expect(driveUsesRamp(defaultDriveSettings)).toBe(false);
  });

  it('leads the change line by 400 ms, 200 ms in the rapid challenge', () => {
    expect(driveChangeLineLeadMs(defaultDriveSettings)).toBe(400);
    expect(driveChangeLineLeadMs(drivePreset(3, defaultDriveSettings))).toBe(200);
  });
});

it.each([
  [{}, '自主驾车'],
  [{ task: 'rhythm' }, '按拍换道'],
  [{ task: 'reaction' }, '信号反应'],
] as const)('titles %j as %s', (settings, title) => {
  expect(driveTaskTitle(settings)).toBe(title);
});

it('draws seeds inside the stored range', () => {
  expect(randomDriveSeed(() => 0)).toBe(1);
  expect(randomDriveSeed(() => 0.9999999999)).toBe(2147483646);
});
