import { defaultDriveSettings, type DriveSettings } from './driveSettings';
import { driveCountdown, driveLeadInMs, driveStageBar, driveStallLimitMs } from './driveRunHud';

const s = (extra: Partial<DriveSettings> = {}): DriveSettings => ({ ...defaultDriveSettings, ...extra });

describe('lead-in', () => {
  it.each([
    [s({ task: 'rhythm' }), 3300],
    [s({ task: 'rhythm', bpm: 30 }), 6300],
    [s(), 3000],
    [s({ task: 'reaction' }), 3000],
  ])('%j lasts %i ms', (settings, ms) => {
    expect(driveLeadInMs(settings)).toBe(ms);
  });

  it.each([
    { task: 'rhythm', before: 3300, count: 3 },
    { task: 'rhythm', before: 2999, count: 3 },
    { task: 'rhythm', before: 2000, count: 2 },
    { task: 'rhythm', before: 500, count: 1 },
    { task: 'free', before: 3000, count: 3 },
    { task: 'free', before: 2001, count: 3 },
    { task: 'free', before: 1000, count: 1 },
  ] as const)('counts $count in $task $before ms before the start', ({ task, before, count }) => {
    expect(driveCountdown(s({ task }), 10000 - before, 10000)).toBe(count);
  });
});

it('pauses on a 120 ms gap in the rapid challenge, 500 ms otherwise', () => {
  expect(driveStallLimitMs(s({ difficulty: 3, challengeRules: 'rapid' }))).toBe(120);
  expect(driveStallLimitMs(s({ difficulty: 3 }))).toBe(500);
});

describe('driveStageBar', () => {
  it.each([
    [s(), 30000, { title: '自主驾车 · 入门', percent: 50, caption: '固定难度 · 剩余 30 秒' }],
    [s(), 70000, { title: '自主驾车 · 入门', percent: 100, caption: '固定难度 · 剩余 0 秒' }],
    [s({ durationSeconds: 0 }), 30000, { title: '自主驾车 · 入门', percent: 50, caption: '固定难度 · 不限时' }],
    [s({ progression: 'ramp', durationSeconds: 0 }), 25000, { title: '自主驾车 · 入门', percent: 25, caption: '第 2 阶段 · 15 秒后加速' }],
    [s({ progression: 'ramp', difficulty: 3, durationSeconds: 0 }), 140500, { title: '自主驾车 · 挑战', percent: 2.5, caption: '第 10 阶段 · 最高阶段' }],
    [s({ task: 'rhythm', difficulty: 2 }), 1500, { title: '按拍换道 · 进阶', percent: 2.5, caption: '固定难度 · 剩余 59 秒' }],
  ])('%j at %i ms', (settings, ms, bar) => {
    expect(driveStageBar(settings, ms)).toEqual(bar);
  });
});
