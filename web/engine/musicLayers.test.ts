import {
  MUSIC_LAYERS_KEY, loadMusicLayersEnabled, musicLayerLevel, noiseBuffer, saveMusicLayersEnabled, scheduleMusicLayer,
} from './musicLayers';
import { FakeAudioContext, FakeBufferSource, FakeOscillator, asAudioContext } from './testing/fakeAudio';
import { breakStorage } from './testing/storage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('music-layer switch', () => {
  it.each([[null, true], ['on', true], ['off', false], ['OFF', true], ['off ', true], ['', true]])(
    'stored %o reads as %s', (text, on) => {
      if (text !== null) localStorage.setItem(MUSIC_LAYERS_KEY, text);
      expect(loadMusicLayersEnabled()).toBe(on);
    },
  );

  it('writes on/off and stays on when storage fails', () => {
    saveMusicLayersEnabled(false);
    expect(localStorage.getItem(MUSIC_LAYERS_KEY)).toBe('off');
    saveMusicLayersEnabled(true);
    expect(localStorage.getItem(MUSIC_LAYERS_KEY)).toBe('on');
    breakStorage();
    expect(() => saveMusicLayersEnabled(false)).not.toThrow();
    expect(loadMusicLayersEnabled()).toBe(true);
  });
});

describe('music layers', () => {
  it.each([[0, 0], [7, 0], [8, 1], [15, 1], [16, 2], [29, 2], [30, 3], [100, 3]])('combo %i is level %i', (combo, level) => {
    expect(musicLayerLevel(combo)).toBe(level);
  });

  const layer = (level: number, beat: number, bpm = 60, volume = 100) => {
    const c = new FakeAudioContext();
    const nodes = scheduleMusicLayer(asAudioContext(c), level, beat, 10, 60 / bpm, volume) as unknown as Array<FakeOscillator | FakeBufferSource>;
    return { c, nodes, tones: nodes.filter((n): n is FakeOscillator => n instanceof FakeOscillator) };
  };

  it.each([
    ['combo 7: nothing', musicLayerLevel(7), 0, 0, []],
    ['combo 8: off-beat hi-hat only', musicLayerLevel(8), 0, 1, []],
    ['combo 16: plus the bass', musicLayerLevel(16), 2, 2, [82.41]],
    ['combo 30, even beat 0: plus A major', musicLayerLevel(30), 0, 5, [55, 220, 277.18, 329.63]],
    ['combo 30, even beat 2: plus G major', musicLayerLevel(30), 2, 5, [82.41, 196, 246.94, 293.66]],
    ['combo 30, odd beat 3: no chord', musicLayerLevel(30), 3, 2, [73.42]],
  ])('%s', (_name, level, beat, count, frequencies) => {
    const { nodes, tones } = layer(level, beat);
    expect(nodes).toHaveLength(count);
    expect(tones.map((t) => t.frequency.events[0].value)).toEqual(frequencies);
  });

  it('places the hi-hat half a beat after the beat on the shared noise buffer', () => {
    const { c, nodes } = layer(1, 0, 120);
    const hat = nodes[0] as FakeBufferSource;
    expect(hat.startTime).toBe(10.25);
    expect(hat.stopTime).toBeCloseTo(10.31, 12);
    expect(hat.buffer).toBe(noiseBuffer(asAudioContext(c)));
    expect(hat.buffer?.length).toBe(9600);
    expect(hat.gainNode?.gain.events).toEqual([
      { kind: 'set', value: 0.5 * 0.22, time: 10.25 },
      { kind: 'exp', value: 0.0001, time: 10.3 },
    ]);
  });

  it.each([[60, 0.45, 1.2], [120, 0.4, 0.8]])('at %i BPM the bass lasts %d s and a chord %d s', (bpm, bass, chord) => {
    const { tones } = layer(3, 0, bpm);
    const [bassTone, chordTone] = tones;
    expect(bassTone.gainNode?.gain.events.at(-1)?.time).toBeCloseTo(10 + bass, 12);
    expect(bassTone.stopTime).toBeCloseTo(10 + bass + 0.02, 12);
    expect(chordTone.gainNode?.gain.events.at(-1)?.time).toBeCloseTo(10 + chord, 12);
    expect(bassTone.gainNode?.gain.peak).toBeCloseTo(0.9 * 0.22, 12);
    expect(chordTone.gainNode?.gain.peak).toBeCloseTo(0.18 * 0.22, 12);
    expect(chordTone.type).toBe('triangle');
  });

  it.each([0, -10, NaN, Infinity])('schedules nothing at music volume %d', (volume) => {
    expect(layer(3, 0, 60, volume).nodes).toEqual([]);
  });

  it('caps the layer gain at 300 %', () => {
    const { tones } = layer(2, 0, 60, 500);
    expect(tones[0].gainNode?.gain.peak).toBeCloseTo(0.9 * 0.66, 12);
  });

  it('remakes the noise buffer for another sample rate', () => {
    const a = new FakeAudioContext();
    const b = new FakeAudioContext();
    b.sampleRate = 44100;
    const first = noiseBuffer(asAudioContext(a));
    expect(noiseBuffer(asAudioContext(a))).toBe(first);
    expect(noiseBuffer(asAudioContext(b)).length).toBe(8820);
  });
});
