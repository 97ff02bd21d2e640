import { breakStorage } from '../../engine/testing/storage';
import { defaultColorSettings } from './colorModel';
import { COLOR_SETTINGS_KEY, loadColorSettings, saveColorSettings } from './colorSettingsStorage';

describe('colour settings storage', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  it.each([
    { name: 'nothing stored', stored: null },
    { name: 'JSON null', stored: 'null' },
    { name: 'bad JSON', stored: '{level' },
  ])('gives the defaults for $name', ({ stored }) => {
    if (stored !== null) localStorage.setItem(COLOR_SETTINGS_KEY, stored);
    expect(loadColorSettings()).toEqual(defaultColorSettings);
  });

  it('normalises what it reads and writes', () => {
    localStorage.setItem(COLOR_SETTINGS_KEY, JSON.stringify({ level: 12, task: 'select', palette: ['blue', 'blue'] }));
    expect(loadColorSettings()).toMatchObject({ level: 10, task: 'select', palette: ['blue'], target: 'blue' });
    saveColorSettings({ ...defaultColorSettings, level: 4.4, replaySeed: 7 });
    expect(JSON.parse(localStorage.getItem(COLOR_SETTINGS_KEY) ?? '')).toEqual({ ...defaultColorSettings, level: 4, replaySeed: 7 });
    expect(loadColorSettings()).toMatchObject({ level: 4, replaySeed: 7 });
  });

  it('survives a storage that throws', () => {
    breakStorage();
    expect(loadColorSettings()).toEqual(defaultColorSettings);
    expect(() => saveColorSettings(defaultColorSettings)).not.toThrow();
  });
});
