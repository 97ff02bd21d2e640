import {
  clickVoices, drumVoiceOptions, scheduleClick, scheduleDrumVoice, scheduleNoiseVoice, scheduleToneVoice,
  soundModeOptions, voiceCutAt,
} from './rhythmAudio';
import { FakeAudioContext, FakeBufferSource, FakeOscillator, asAudioContext } from './testing/fakeAudio';

function context(currentTime = 0): FakeAudioContext {
  const c = new FakeAudioContext();
  c.currentTime = currentTime;
  return c;
}

describe('option lists', () => {
  it('lists the five click voices and four drum voices in order', () => {
    expect(soundModeOptions.map((o) => [o.value, o.label, o.symbol])).toEqual([
      ['classic', '原声鼓点', '●'], ['bright', '明亮铃音', '✦'], ['wood', '清脆木鱼', '◆'],
      ['strong', '有力节拍', '◉'], ['soft', '柔和轻拍', '○'],
    ]);
    expect(drumVoiceOptions.map((o) => [o.value, o.label, o.description])).toEqual([
      ['kick', '底鼓', '低沉、有力'], ['snare', '军鼓', '清脆、醒目'], ['hihat', '闭镲', '短促、明亮'], ['tom', '桶鼓', '浑厚、有弹性'],
    ]);
  });
});

describe('click voices', () => {
  it.each([
    ['classic', [['sine', 145, 48, 0.6, 0.004, 0.14, 0]]],
    ['bright', [['triangle', 1320, 880, 0.5, 0.006, 0.17, 0], ['sine', 1760, 1320, 0.16, 0.004, 0.12, 0.004]]],
    ['wood', [['square', 760, 430, 0.34, 0.003, 0.075, 0], ['sine', 390, 270, 0.16, 0.002, 0.095, 0.003]]],
    ['strong', [['sawtooth', 230, 72, 0.44, 0.006, 0.16, 0], ['sine', 112, 46, 0.34, 0.009, 0.21, 0]]],
    ['soft', [['sine', 210, 145, 0.17, 0.025, 0.24, 0], ['triangle', 420, 310, 0.05, 0.018, 0.19, 0.006]]],
  ] as const)('%s schedules its tones at 100 %%', (mode, voices) => {
    const c = context();
    const nodes = scheduleClick(asAudioContext(c), mode, 2, undefined, 100) as unknown as FakeOscillator[];
    expect(nodes).toHaveLength(voices.length);
    nodes.forEach((osc, i) => {
      const [type, f0, f1, peak, attack, duration, offset] = voices[i];
      const onset = 2 + offset;
      expect(osc.type).toBe(type);
      expect(osc.frequency.events).toEqual([
        { kind: 'set', value: f0, time: onset },
        { kind: 'exp', value: f1, time: onset + duration },
      ]);
      expect(osc.gainNode?.gain.events).toEqual([
        { kind: 'set', value: 0.001, time: onset - 0.004 },
        { kind: 'exp', value: peak, time: onset + attack },
        { kind: 'exp', value: 0.001, time: onset + duration },
      ]);
      expect(osc.startTime).toBeCloseTo(onset - 0.004, 12);
      expect(osc.stopTime).toBeCloseTo(onset + duration + 0.01, 12);
      expect(osc.chain().at(-1)).toBe(c.destination);
    });
  });

  it.each([[300, 1.8], [100, 0.6], [1, 0.006]])('classic click at %i %% peaks at %d', (volume, peak) => {
    const c = context();
    const [osc] = scheduleClick(asAudioContext(c), 'classic', 1, undefined, volume) as unknown as FakeOscillator[];
    expect(osc.gainNode?.gain.peak).toBeCloseTo(peak, 12);
  });

  it.each([0, NaN, 'off', -20])('schedules nothing at volume %o', (volume) => {
    const c = context();
    expect(scheduleClick(asAudioContext(c), 'classic', 1, undefined, volume)).toEqual([]);
    expect(c.sources).toHaveLength(0);
  });

  it('plays the classic click for an unknown mode', () => {
    const c = context();
    const nodes = scheduleClick(asAudioContext(c), 'thunder', 1) as unknown as FakeOscillator[];
    expect(nodes.map((n) => n.type)).toEqual(['sine']);
    expect(clickVoices.classic).toHaveLength(1);
  });

  it('starts a click requested in the past at once, keeping its envelope times', () => {
    const c = context(5);
    const osc = scheduleToneVoice(asAudioContext(c), 4.9, asAudioContext(c).destination, clickVoices.classic[0], 100) as unknown as FakeOscillator;
    expect(osc.startTime).toBe(5);
    expect(osc.gainNode?.gain.events[0]).toEqual({ kind: 'set', value: 0.001, time: 5 });
    expect(osc.gainNode?.gain.events[1].time).toBeCloseTo(4.904, 12);
  });
});

describe('drum voices', () => {
  type Sound = ['tone', string, number, number, number, number, number] | ['noise', number, number, number];
  const cases: Array<[string, boolean, Sound, Sound]> = [
    ['kick', true, ['tone', 'sine', 154, 46, 0.74, 0.002, 0.25], ['tone', 'triangle', 820, 105, 0.15, 0.001, 0.035]],
    ['snare', true, ['noise', 0.52, 0.16, 960], ['tone', 'triangle', 230, 92, 0.18, 0.002, 0.13]],
    ['snare', false, ['noise', 0.3224, 0.16, 960], ['tone', 'triangle', 230, 92, 0.1116, 0.002, 0.13]],
    ['hihat', true, ['noise', 0.42, 0.14, 6800], ['tone', 'square', 4800, 2800, 0.05, 0.001, 0.06]],
    ['hihat', false, ['noise', 0.2604, 0.075, 6800], ['tone', 'square', 4800, 2800, 0.031, 0.001, 0.06]],
    ['tom', true, ['tone', 'sine', 245, 82, 0.58, 0.002, 0.29], ['tone', 'triangle', 390, 125, 0.14, 0.002, 0.19]],
    ['cowbell', true, ['tone', 'sine', 245, 82, 0.58, 0.002, 0.29], ['tone', 'triangle', 390, 125, 0.14, 0.002, 0.19]],
  ];
  it.each(cases)('%s (accent %s) at 100 %%', (voice, accent, ...sounds) => {
    const c = context();
    const nodes = scheduleDrumVoice(asAudioContext(c), voice, 1, undefined, 100, accent);
    expect(nodes).toHaveLength(2);
    nodes.forEach((node, i) => {
      const sound = sounds[i];
      if (sound[0] === 'tone') {
        const osc = node as unknown as FakeOscillator;
        expect([osc.type, osc.frequency.events[0].value, osc.frequency.events[1].value]).toEqual([sound[1], sound[2], sound[3]]);
        expect(osc.gainNode?.gain.peak).toBeCloseTo(sound[4], 9);
        expect(osc.gainNode?.gain.events[1].time).toBeCloseTo(1 + sound[5], 12);
        expect(osc.gainNode?.gain.events[2].time).toBeCloseTo(1 + sound[6], 12);
      } else {
        const src = node as unknown as FakeBufferSource;
        const [filter] = src.chain();
        expect((filter as unknown as { frequency: { events: unknown[] } }).frequency.events).toEqual([{ kind: 'set', value: sound[3], time: 0.996 }]);
        expect(src.gainNode?.gain.peak).toBeCloseTo(sound[1], 9);
        expect(src.buffer?.length).toBe(Math.ceil(48000 * sound[2]));
        expect(src.stopTime).toBeCloseTo(0.996 + sound[2] + 0.012, 12);
      }
    });
  });

  it('scales with the volume and is silent at 0', () => {
    const c = context();
    const [noise] = scheduleDrumVoice(asAudioContext(c), 'snare', 1, undefined, 300, true) as unknown as FakeBufferSource[];
    expect(noise.gainNode?.gain.peak).toBeCloseTo(1.56, 9);
    expect(scheduleDrumVoice(asAudioContext(c), 'kick', 1, undefined, 0)).toEqual([]);
  });

  it('builds a noise voice with a 0.7 Q high-pass and at least one sample', () => {
    const c = context();
    const src = scheduleNoiseVoice(asAudioContext(c), 1, asAudioContext(c).destination, 100, 0.5, 0, 1000) as unknown as FakeBufferSource;
    expect(src.buffer?.length).toBe(1);
    const filter = src.chain()[0] as unknown as { type: string; Q: { events: unknown[] } };
    expect(filter.type).toBe('highpass');
    expect(filter.Q.events).toEqual([{ kind: 'set', value: 0.7, time: 0.996 }]);
  });
});

describe('a sound put on the clock late', () => {
  it.each<[string, number, number | undefined]>([
    ['in good time: begun as planned', 1.9, undefined],
    ['as its pre-roll is due: begun as planned', 1.996, undefined],
    ['during its pre-roll: begun now, its fade-in cut', 1.998, 1.998],
    ['after its time: begun now', 2.03, 2.03],
  ])('%s', (_name, now, cutAt) => {
    expect(voiceCutAt(asAudioContext(context(now)), 2)).toBe(cutAt);
  });
});
