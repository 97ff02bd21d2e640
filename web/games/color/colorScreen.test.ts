import { defaultColorSettings, type ColorSettings } from './colorModel';
import { colorCueAt, comingChange } from './colorScreen';
import { ColorSession } from './colorSession';

const session = (over: Partial<ColorSettings> = {}) => new ColorSession({ ...defaultColorSettings, ...over }, 60, 10, 5);

describe('colorCueAt', () => {
  const s = session();
  const first = s.cue(0);
  it.each<[string, number, boolean, number, boolean]>([
    ['before the first frame', Number.NEGATIVE_INFINITY, true, 0, false],
    ['at the first cue before the start', first?.onsetMs ?? 0, false, 0, false],
    ['at the first cue once started', first?.onsetMs ?? 0, true, 0, true],
    ['past the last cue', 12_000, true, 9, false],
  ])('%s', (_name, displayMs, started, index, onScreen) => {
    const shown = colorCueAt(s, displayMs, started);
    expect(shown.currentIndex).toBe(index);
    expect(shown.cue?.index).toBe(index);
    expect(shown.onScreen).toBe(onScreen);
  });
});

describe('comingChange', () => {
  it('announces a target change four cues ahead at the most', () => {
    const s = new ColorSession({ ...defaultColorSettings, task: 'select', difficulty: 'custom', play: 'practice', switchEvery: 8 }, 60, 0, 5);
    const every = s.switchInterval;
    expect(every).toBeGreaterThan(4);
    expect(comingChange(s, every - 5)).toBeNull();
    expect(comingChange(s, every - 2)).toEqual({ cue: s.cue(every), steps: 2 });
  });

  it('announces nothing when the target never changes', () => {
    const s = session({ task: 'sync' });
    expect(s.switchInterval).toBe(0);
    expect(comingChange(s, 3)).toBeNull();
  });
});
