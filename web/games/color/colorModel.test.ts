import {
  clampSettingNumber, colorById, colorDifficultyPreset, colorLevels, colorPalette, colorSimilarPairs,
  colorTargetPercentValues, colorTaskOf, defaultColorSettings, normalizeColorSettings,
} from './colorModel';

describe('colour palette and levels', () => {
  it('lists eight colours whose look-alike partners are mutual', () => {
    expect(colorPalette.map((c) => c.id)).toEqual(['green', 'purple', 'pink', 'blue', 'orange', 'yellow', 'mint', 'rose']);
    for (const c of colorPalette) expect(colorSimilarPairs[colorSimilarPairs[c.id]]).toBe(c.id);
    expect(colorById('rose')).toEqual({ id: 'rose', label: '玫红色', hex: '#d94094' });
    expect(colorById('black')).toBeUndefined();
  });

  it('numbers the ten levels in order', () => {
    expect(colorLevels.map((l) => l.level)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(colorLevels.map((l) => [l.distractors, l.switchEvery])).toEqual([
      [3, 0], [3, 0], [4, 0], [5, 0], [6, 0], [5, 16], [6, 8], [7, 8], [7, 8], [7, 8],
    ]);
    expect(colorTargetPercentValues).toHaveLength(13);
  });
});

describe('normalizeColorSettings', () => {
  it('gives the defaults for nothing usable', () => {
    expect(normalizeColorSettings(null)).toEqual({ ...defaultColorSettings, task: 'reaction', difficulty: 'custom' });
    expect(normalizeColorSettings(defaultColorSettings)).toEqual(defaultColorSettings);
  });

  it.each([
    { name: 'palette loses repeats and unknown ids, target follows', input: { palette: ['rose', 'rose', 'blue', 'black'], target: 'green' }, expect: { palette: ['rose', 'blue'], target: 'rose' } },
    { name: 'empty palette', input: { palette: [] }, expect: { palette: ['green'], target: 'green' } },
    { name: 'palette not a list', input: { palette: 'green' }, expect: { palette: colorPalette.map((c) => c.id) } },
    { name: 'level rounds down', input: { level: 10.6 }, expect: { level: 10 } },
    { name: 'level 0', input: { level: 0 }, expect: { level: 1 } },
    { name: 'level as text', input: { level: '3' }, expect: { level: 1 } },
    { name: 'target percent 35 stays', input: { targetPercent: 35 }, expect: { targetPercent: 35 } },
    { name: 'target percent 33 dropped', input: { targetPercent: 33 }, expect: { targetPercent: undefined } },
    { name: 'target percent 85 dropped', input: { targetPercent: 85 }, expect: { targetPercent: undefined } },
    { name: 'seed modulo 2^32', input: { replaySeed: 4294967297 }, expect: { replaySeed: 1 } },
    { name: 'negative seed dropped', input: { replaySeed: -1 }, expect: { replaySeed: undefined } },
    { name: 'fraction seed dropped', input: { replaySeed: 2.5 }, expect: { replaySeed: undefined } },
    { name: 'inhibit without task', input: { mode: 'inhibit' }, expect: { task: 'select', mode: 'inhibit' } },
    { name: 'react without task', input: { mode: 'react' }, expect: { task: 'reaction' } },
    { name: 'alternateRules only when false', input: { alternateRules: true }, expect: { alternateRules: undefined } },
    { name: 'alternateRules false kept', input: { alternateRules: false }, expect: { alternateRules: false } },
    { name: 'numbers clamp', input: { switchEvery: 100, toleranceMs: 10, reactionWindowMs: 3000.4 }, expect: { switchEvery: 64, toleranceMs: 60, reactionWindowMs: 2500 } },
    { name: 'feedbackSound off only when false', input: { feedbackSound: 0 }, expect: { feedbackSound: true } },
    { name: 'unknown difficulty is custom', input: { difficulty: 'expert' }, expect: { difficulty: 'custom' } },
  ])('$name', ({ input, expect: expected }) => {
    const out = normalizeColorSettings(input) as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(expected)) {
      if (value === undefined) expect(out).not.toHaveProperty(key);
      else expect(out[key]).toEqual(value);
    }
  });

  it('takes the task from the rule for old settings', () => {
    expect(colorTaskOf({ mode: 'react' })).toBe('reaction');
    expect(colorTaskOf({ mode: 'inhibit' })).toBe('select');
    expect(colorTaskOf({ mode: 'inhibit', task: 'sync' })).toBe('sync');
  });

  it('rounds before clamping', () => {
    expect(clampSettingNumber(3.5, 1, 1, 10)).toBe(4);
    expect(clampSettingNumber(Number.NaN, 7, 1, 10)).toBe(7);
  });
});

describe('colorDifficultyPreset', () => {
  const custom = normalizeColorSettings({ ...defaultColorSettings, palette: ['rose'], targetPercent: 35, alternateRules: false, replaySeed: 9, difficulty: 'custom', mode: 'inhibit' });

  it.each([
    { difficulty: 'beginner', level: 1, task: 'sync', input: 'single', toleranceMs: 180, bpm: 60, randomPositions: false },
    { difficulty: 'advanced', level: 5, task: 'select', input: 'sides', toleranceMs: 150, bpm: 72, randomPositions: true },
    { difficulty: 'challenge', level: 10, task: 'select', input: 'sides', toleranceMs: 120, bpm: 84, randomPositions: true },
    { difficulty: 'custom', level: 10, task: 'select', input: 'sides', toleranceMs: 120, bpm: 84, randomPositions: true },
  ])('applies $difficulty', ({ difficulty, bpm, ...row }) => {
    const result = colorDifficultyPreset(custom, difficulty);
    expect(result.bpm).toBe(bpm);
    expect(result.seconds).toBe(60);
    expect(result.config).toMatchObject({ ...row, mode: 'react', play: 'challenge', colorMode: 'dynamic', palette: colorPalette.map((c) => c.id) });
    expect(result.config.difficulty).toBe(difficulty === 'custom' ? 'challenge' : difficulty);
    expect(result.config).not.toHaveProperty('targetPercent');
    expect(result.config).not.toHaveProperty('alternateRules');
    expect(result.config).not.toHaveProperty('replaySeed');
  });
});
