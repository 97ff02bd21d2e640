import { defaultColorSettings, normalizeColorSettings, type ColorSettings } from './colorModel';
import { colorMinimumCues, validateColorSettings } from './colorValidation';

const settings = (over: Partial<ColorSettings> = {}) => normalizeColorSettings({ ...defaultColorSettings, ...over });
const custom = (over: Partial<ColorSettings> = {}) => settings({ task: 'select', mode: 'react', difficulty: 'custom', level: 5, ...over });

describe('validateColorSettings', () => {
  it.each([
    { name: 'defaults at 54 BPM, 60 s', s: settings(), bpm: 54, seconds: 60, message: undefined },
    { name: 'defaults at 10 s', s: settings(), bpm: 60, seconds: 10, message: '本轮目标至少需要 12 次线索，请增加时长或速度。' },
    { name: 'tempo as text', s: settings(), bpm: '60', seconds: 60, message: '速度请设为 20～240 BPM。' },
    { name: 'tempo 241', s: settings(), bpm: 241, seconds: 60, message: '速度请设为 20～240 BPM。' },
    { name: 'length 5', s: settings(), bpm: 60, seconds: 5, message: '时长请设为 10～3600 秒，或选择不限时。' },
    { name: 'tolerance out of range', s: { ...settings(), toleranceMs: 50 }, bpm: 60, seconds: 60, message: '跟拍偏差请设为 60～400 ms。' },
    { name: 'switch interval fraction', s: { ...settings(), switchEvery: 4.5 }, bpm: 60, seconds: 60, message: '换色间隔请设为 4～64 拍。' },
    { name: 'reaction window', s: { ...settings(), reactionWindowMs: 100 }, bpm: 60, seconds: 60, message: '最长反应窗口请设为 250～2500 ms。' },
    { name: 'reaction at 121', s: settings({ task: 'reaction' }), bpm: 121, seconds: 60, message: '反应力请设为 20～120 次／分钟。' },
    { name: 'select at 121', s: custom({ level: 1 }), bpm: 121, seconds: 60, message: undefined },
    { name: 'one colour', s: custom({ palette: ['rose'], level: 3 }), bpm: 60, seconds: 60, message: '第 3 关需要至少 2 种颜色，请增加可用颜色。' },
    { name: 'challenge without limit', s: settings(), bpm: 60, seconds: 0, message: '闯关需要设置结束时间；不限时可在自由练习中使用。' },
    { name: 'practice without limit', s: settings({ play: 'practice' }), bpm: 60, seconds: 0, message: undefined },
    { name: 'fixed target at level 7', s: custom({ level: 7, colorMode: 'fixed' }), bpm: 60, seconds: 120, message: '第 6～10 关需要训练中换色；固定目标可在自由练习中使用。' },
    { name: 'fixed target at level 7 without alternation', s: custom({ level: 7, colorMode: 'fixed', alternateRules: false }), bpm: 60, seconds: 120, message: undefined },
    { name: 'react select level 5 at 31', s: custom(), bpm: 31, seconds: 60, message: '本轮目标至少需要 32 次线索，请增加时长或速度。' },
    { name: 'react select level 5 at 32', s: custom(), bpm: 32, seconds: 60, message: undefined },
  ])('$name', ({ s, bpm, seconds, message }) => {
    expect(validateColorSettings(s, bpm, seconds)).toBe(message);
  });
});

describe('colorMinimumCues', () => {
  it.each([
    { name: 'sync beginner', s: settings(), cues: 12 },
    { name: 'sync challenge', s: settings({ difficulty: 'challenge' }), cues: 30 },
    { name: 'select react level 5', s: custom(), cues: 32 },
    { name: 'select inhibit level 5', s: custom({ mode: 'inhibit' }), cues: 24 },
    { name: 'select 50% level 6 dynamic', s: custom({ targetPercent: 50, level: 6 }), cues: 24 },
    { name: 'level 10 whatever its share', s: custom({ targetPercent: 20, level: 10 }), cues: 48 },
  ])('$name needs $cues', ({ s, cues }) => {
    expect(colorMinimumCues(s)).toBe(cues);
  });
});
