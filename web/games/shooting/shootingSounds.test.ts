import {
  FakeAudioContext, FakeBufferSource, FakeFilter, FakeGain, FakeOscillator, asAudioContext,
} from '../../engine/testing/fakeAudio';
import { decayingNoise, playFireSound, playImpactSound, playTone } from './shootingSounds';

afterEach(() => FakeAudioContext.reset());

function context(at = 2) {
  const fake = new FakeAudioContext();
  fake.currentTime = at;
  return fake;
}

/** Each oscillator as [type, start frequency, end frequency or null, peak, start, stop]. */
function tones(fake: FakeAudioContext) {
  return fake.oscillators().map((o: FakeOscillator) => {
    const glide = o.frequency.events.find((e) => e.kind === 'exp');
    return [o.type, o.frequency.events[0].value, glide ? glide.value : null, +o.gainNode!.gain.peak.toFixed(4),
      +o.startTime!.toFixed(4), +o.stopTime!.toFixed(4)];
  });
}

/** Each noise burst as [samples, filter type, filter frequency, Q or null, gain]. */
function bursts(fake: FakeAudioContext) {
  return fake.sources.filter((s): s is FakeBufferSource => s instanceof FakeBufferSource).map((s) => {
    const filter = s.chain().find((n): n is FakeFilter => n instanceof FakeFilter)!;
    const gain = s.chain().find((n): n is FakeGain => n instanceof FakeGain)!;
    return [s.buffer!.length, filter.type, filter.frequency.events[0].value, filter.Q.events[0]?.value ?? null,
      +gain.gain.events[0].value.toFixed(4)];
  });
}

describe('playTone', () => {
  it('rises from the floor in 4 ms, falls back by its end and stops 20 ms later', () => {
    const fake = context(1);
    playTone(asAudioContext(fake), asAudioContext(fake).destination, 1, { type: 'sine', from: 95, to: 55, peak: 0.5, length: 0.2, delay: 0.1 });
    const osc = fake.oscillators()[0];
    expect(osc.gainNode!.gain.events).toEqual([
      { kind: 'set', value: 0.0001, time: 1.1 },
      { kind: 'exp', value: 0.5, time: 1.1 + 0.004 },
      { kind: 'exp', value: 0.0001, time: 1.1 + 0.2 },
    ]);
    expect(osc.frequency.events.at(-1)).toEqual({ kind: 'exp', value: 55, time: 1.1 + 0.2 });
    expect(osc.stopTime).toBeCloseTo(1.32, 9);
  });

  it('keeps a silent peak above the floor so the ramps stay valid', () => {
    const fake = context();
    playTone(asAudioContext(fake), asAudioContext(fake).destination, 2, { type: 'sine', from: 100, peak: 0, length: 0.1 });
    expect(fake.oscillators()[0].gainNode!.gain.peak).toBe(0.0002);
  });
});

describe('decayingNoise', () => {
  it.each([
    [4, 1, [1, 0.75, 0.5, 0.25]],
    [2, 2, [1, 0.25]],
    [0, 3, [1]],
  ])('%d samples at power %d fade as expected', (length, power, envelope) => {
    expect(Array.from(decayingNoise(length, power, () => 1))).toEqual(envelope.map((v) => Math.fround(v)));
  });
});

describe('playFireSound', () => {
  it('fires a cannon: a low sine sweep and a low-passed rumble', () => {
    const fake = context();
    playFireSound(asAudioContext(fake), 'cannon', 2, () => 0.5);
    expect(tones(fake)).toEqual([['sine', 72, 34, 1.24, 2, 2.32]]);
    expect(bursts(fake)).toEqual([[Math.round(48000 * 0.18), 'lowpass', 260, null, 0.76]]);
  });

  it('fires a paintball marker: a band-passed pop and a short square chirp', () => {
    const fake = context();
    playFireSound(asAudioContext(fake), 'paintball', 1, () => 0.5);
    expect(bursts(fake)).toEqual([[Math.round(48000 * 0.07), 'bandpass', 1400, 1.2, 0.5]]);
    expect(tones(fake)).toEqual([['square', 360, 160, 0.12, 2, 2.07]]);
  });
});

describe('playImpactSound', () => {
  const sparkle = [
    ['sine', 1760, null, 0.07, 2.05, 2.29],
    ['sine', 2217, null, 0.07, 2.095, 2.335],
    ['sine', 2637, null, 0.07, 2.14, 2.38],
  ];

  it('rings a cannon target like a bell, then thuds', () => {
    const fake = context();
    playImpactSound(asAudioContext(fake), 'cannon', false, 1);
    expect(tones(fake)).toEqual([
      ['sine', 760, null, 0.34, 2, 2.57],
      ['sine', 760 * 2.76, null, 0.16, 2, 2.34],
      ['sine', 760 * 5.4, null, 0.08, 2, 2.2],
      ['sine', 760 * 8.93, null, 0.04, 2, 2.12],
      ['sine', 95, 55, 0.22, 2.22, 2.46],
    ]);
  });

  it.each(['cannon', 'paintball'] as const)('adds the three-note chime to a perfect %s knock-down', (scene) => {
    const plain = context();
    playImpactSound(asAudioContext(plain), scene, false, 1, () => 0.5);
    const perfect = context();
    playImpactSound(asAudioContext(perfect), scene, true, 1, () => 0.5);
    expect(tones(perfect)).toEqual([...tones(plain), ...sparkle]);
  });

  it('splats a paintball target with a noise burst and a falling triangle', () => {
    const fake = context();
    playImpactSound(asAudioContext(fake), 'paintball', false, 3, () => 0.5);
    expect(bursts(fake)).toEqual([[Math.round(48000 * 0.09), 'lowpass', 2600, null, 1.26]]);
    expect(tones(fake)).toEqual([['triangle', 520, 240, 0.36, 2, 2.14]]);
  });
});
