import {
  AUDIO_VOLUMES_KEY, SOUND_MODE_KEY, loadAudioVolumes, loadSoundMode, normalizeAudioVolumes, normalizeVolume,
  saveAudioVolumes, saveSoundMode, volumeGain,
} from './audioVolumes';
import { breakStorage } from './testing/storage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('normalizeVolume', () => {
  it.each<[unknown, number]>([
    [150.4, 150], [150.5, 151], [-5, 0], [301, 300], ['120', 120], [null, 0], ['loud', 0], [NaN, 0],
    [Infinity, 0], [undefined, 0], [-0.4, 0],
  ])('%o gives %i', (value, percent) => {
    expect(normalizeVolume(value)).toBe(percent);
  });

  it.each([[100, 1], [300, 3], [0, 0], [NaN, 0], [450, 3]])('volumeGain(%d) is %d', (percent, gain) => {
    expect(volumeGain(percent)).toBe(gain);
  });

  it.each<[unknown, { effects: number; music: number }]>([
    [null, { effects: 300, music: 300 }],
    [42, { effects: 300, music: 300 }],
    [{ music: 50 }, { effects: 300, music: 50 }],
    [{ music: null }, { effects: 300, music: 0 }],
    [{ effects: 'x', music: 120.6 }, { effects: 0, music: 121 }],
  ])('normalizeAudioVolumes(%o)', (value, volumes) => {
    expect(normalizeAudioVolumes(value)).toEqual(volumes);
  });
});

describe('stored volumes', () => {
  it.each<[string | null, { effects: number; music: number }]>([
    [null, { effects: 300, music: 300 }],
    ['{"music":50}', { effects: 300, music: 50 }],
    ['{"music":null}', { effects: 300, music: 0 }],
    ['{not json', { effects: 300, music: 300 }],
    ['7', { effects: 300, music: 300 }],
  ])('stored %s reads as %o', (text, volumes) => {
    if (text !== null) localStorage.setItem(AUDIO_VOLUMES_KEY, text);
    expect(loadAudioVolumes()).toEqual(volumes);
  });

  it('writes normalised volumes and survives a failing storage', () => {
    saveAudioVolumes({ effects: 400, music: 12.4 });
    expect(localStorage.getItem(AUDIO_VOLUMES_KEY)).toBe('{"effects":300,"music":12}');
    breakStorage();
    expect(() => saveAudioVolumes({ effects: 1, music: 1 })).not.toThrow();
    expect(loadAudioVolumes()).toEqual({ effects: 300, music: 300 });
  });
});

describe('stored sound mode', () => {
  it.each([[null, 'classic'], ['wood', 'wood'], ['soft', 'soft'], ['Wood', 'classic'], ['loud', 'classic']])(
    'stored %s reads as %s', (text, mode) => {
      if (text !== null) localStorage.setItem(SOUND_MODE_KEY, text);
      expect(loadSoundMode()).toBe(mode);
    },
  );

  it('writes the plain value and ignores storage failures', () => {
    saveSoundMode('bright');
    expect(localStorage.getItem(SOUND_MODE_KEY)).toBe('bright');
    breakStorage();
    expect(() => saveSoundMode('wood')).not.toThrow();
    expect(loadSoundMode()).toBe('classic');
  });
});
