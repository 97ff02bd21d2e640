import { HeardClock } from './heardClock';

/** Beat sounds every 500 ms from audio time 1 s. */
const beats = (n: number) => Array.from({ length: n }, (_, k) => 1 + k * 0.5);
/** The context's own clock: audio time s rendered at page time s·1000 + 1000. */
const rendered = (s: number) => s * 1000 + 1000;
/** WebKit's reading that moves between two levels 60 ms apart within a beat. */
const twoLevels = (s: number) => rendered(s) + (Math.round(s * 4) % 2 === 0 ? 0 : 60);

interface Case {
  name: string;
  /** Page time at which beat k is heard, or null when its onset was not heard. */
  heard: (k: number, s: number) => number | null;
  /** Onsets of other sounds: [after beat k, page time]. */
  strays?: [number, number][];
  renderedAt?: (s: number) => number;
  /** Where beat 12 (audio 7 s) is heard by the mapping, or null for none. */
  expected: number | null;
}

describe('HeardClock', () => {
  const cases: Case[] = [
    { name: 'nothing heard yet', heard: () => null, expected: null },
    { name: 'a steady 72 ms after rendering', heard: (_k, s) => rendered(s) + 72, expected: 8072 },
    { name: 'a clock that reads at two levels within a beat', heard: (_k, s) => rendered(s) + 72, renderedAt: twoLevels, expected: 8072 },
    { name: 'a sink clock 500 ppm fast', heard: (_k, s) => rendered(s) * 0.9995 + 40, expected: 8000 * 0.9995 + 40 },
    { name: 'a few onsets missed', heard: (k, s) => (k % 3 === 0 ? null : rendered(s) + 31), expected: 8031 },
    { name: 'an output that moved by 15 ms on beat 6', heard: (k, s) => rendered(s) + (k < 6 ? 18 : 33), expected: 8033 },
    { name: 'an output that moved by 20 ms on the last beat: followed at once', heard: (k, s) => rendered(s) + (k < 11 ? 18 : 38), expected: 8038 },
    { name: 'an output that moved by 120 ms on beat 6', heard: (k, s) => rendered(s) + (k < 6 ? 18 : 138), expected: 8138 },
    { name: 'a sink clock 500 ppm fast whose output moved by 20 ms on the last beat', heard: (k, s) => rendered(s) * 0.9995 + (k < 11 ? 40 : 60), expected: 8000 * 0.9995 + 60 },
    { name: 'a feedback sound 80 ms after one beat is no beat', heard: (_k, s) => rendered(s) + 24, strays: [[7, 1000 + 4500 + 104]], expected: 8024 },
    { name: 'a stray sound before the first beat is heard', heard: (_k, s) => rendered(s) + 50, strays: [[-1, 2010]], expected: 8050 },
  ];

  it.each(cases)('$name', ({ heard, strays = [], renderedAt = rendered, expected }) => {
    const clock = new HeardClock();
    const sounds = beats(12);
    for (const s of sounds) clock.note(s);
    for (const [after, at] of strays) if (after < 0) clock.onset(at, { renderedAt });
    sounds.forEach((s, k) => {
      const at = heard(k, s);
      if (at !== null) clock.onset(at, { renderedAt });
      for (const [after, strayAt] of strays) if (after === k) clock.onset(strayAt, { renderedAt });
    });
    clock.note(7);
    const mapping = clock.mapping();
    if (expected === null) {
      expect(mapping).toBeNull();
      return;
    }
    expect(mapping?.source).toBe('heard');
    expect(mapping?.toPage(7)).toBeCloseTo(expected, 3);
    expect(mapping?.toAudio(expected)).toBeCloseTo(7, 6);
  });

  it('takes a sound as heard at its time, though its samples pass the threshold during its fade-in', () => {
    const clock = new HeardClock();
    // a fade-in from 1e-3 that passes 0.004 from 2.5 ms before the sound's time
    const fadeIn = (at: number) => (s: number) => (s < at - 0.004 ? 0 : s < at - 0.0025 ? 0.001 : 0.5);
    for (const s of beats(6)) {
      clock.note(s, fadeIn(s));
      clock.onset(rendered(s) + 72 - 2.5, { renderedAt: rendered, threshold: 0.004, sampleRate: 48000 });
    }
    expect(clock.mapping()?.toPage(3)).toBeCloseTo(4072, 1);
  });

  it('takes no run of tap sounds that follow the beats for a move of the output', () => {
    const clock = new HeardClock();
    beats(12).forEach((s, k) => {
      clock.note(s);
      if (k < 4) {
        clock.onset(rendered(s) + 40, { renderedAt: rendered });
        return;
      }
      // a steady tapper's tap sound 30 ms before each beat, whose own onset the beat's sound then lacks
      clock.noteOther(s - 0.03);
      clock.onset(rendered(s) + 10, { renderedAt: rendered });
    });
    expect(clock.mapping()?.toPage(6.5)).toBeCloseTo(7540, 3);
  });

  it('pays no heed to onsets when nothing was scheduled', () => {
    const clock = new HeardClock();
    clock.onset(5000, { renderedAt: rendered });
    clock.onset(5500, { renderedAt: rendered });
    expect(clock.mapping()).toBeNull();
  });

  it('starts afresh once cleared', () => {
    const clock = new HeardClock();
    for (const s of beats(4)) {
      clock.note(s);
      clock.onset(rendered(s) + 40, { renderedAt: rendered });
    }
    expect(clock.mapping()).not.toBeNull();
    clock.clear();
    expect(clock.mapping()).toBeNull();
    expect(clock.heardAt(2)).toBeNull();
  });

  it.each<[string, number, number | null]>([
    ['a beat heard before the output moved keeps where it was heard', 3, 4018],
    ['the beat the output moved on is heard at its own onset', 4, 5038],
    ['a beat after it, too', 4.5, 5538],
    ['a beat not heard yet has no place', 5, null],
    ['nor has a sound that was never scheduled', 3.25, null],
  ])('%s', (_name, s, expected) => {
    const clock = new HeardClock();
    // beats from 1 s to 4.5 s; the output moved by 20 ms at 4 s; 5 s is still to come
    for (const t of [...beats(8), 5]) clock.note(t);
    for (const t of beats(8)) clock.onset(rendered(t) + (t < 4 ? 18 : 38), { renderedAt: rendered });
    const at = clock.heardAt(s);
    if (expected === null) expect(at).toBeNull();
    else expect(at).toBeCloseTo(expected, 3);
  });

  it('pairs every beat put on the clock 3 s ahead, though its onset is told some frames after it is heard', () => {
    const clock = new HeardClock();
    // a beat 3.015 s after each, so a newer one is on the clock by the time its onset is told
    const times = Array.from({ length: 12 }, (_, k) => 1 + k * 1.005);
    const heardAt = (s: number) => rendered(s) + 30;
    let noted = 0;
    let told = 0;
    const unheard: string[] = [];
    // frames of 16 ms: each puts the beats up to 3 s ahead on the clock; an onset is told 20 ms after it is heard
    for (let now = rendered(0); told < times.length; now += 16) {
      while (noted < times.length && times[noted] <= (now - rendered(0) - 30) / 1000 + 3) clock.note(times[noted++]);
      while (told < times.length && heardAt(times[told]) + 20 <= now) {
        const s = times[told++];
        clock.onset(heardAt(s), { renderedAt: rendered });
        if (told > 1 && clock.heardAt(s) === null) unheard.push(s.toFixed(2));
      }
    }
    expect(unheard).toEqual([]);
  });

  it.each<[string, number, number | null]>([
    ['a lone sound whose start was cut, heard 80 ms late, is heard where it starts', 80, 4098],
    ['one heard 150 ms late, too', 150, 4168],
    ['one heard 160 ms late is no beat of its', 160, null],
    ['a lone onset 80 ms early is no beat of its', -80, null],
  ])('%s, and the clock stays', (_name, late, expected) => {
    const clock = new HeardClock();
    for (const t of beats(8)) clock.note(t);
    for (const t of beats(8)) clock.onset(rendered(t) + 18 + (t === 3 ? late : 0), { renderedAt: rendered });
    const at = clock.heardAt(3);
    if (expected === null) expect(at).toBeNull();
    else expect(at).toBeCloseTo(expected, 3);
    expect(clock.heardAt(3.5)).toBeCloseTo(4518, 3);
    expect(clock.mapping()?.toPage(4.5)).toBeCloseTo(5518, 3);
  });

  it.each<[string, { loud: boolean; late: number; tapSound?: boolean }, number | null]>([
    ['a soft sound 15 ms after a beat whose onset never came is that beat, its start lost', { loud: false, late: 15 }, 4033],
    ['one 150 ms after it, too', { loud: false, late: 150 }, 4168],
    ['one 160 ms after it is no beat of its', { loud: false, late: 160 }, null],
    ['one before its time is no beat of its', { loud: false, late: -10 }, null],
    ['one after a beat heard as it should be leaves the beat where it was heard', { loud: true, late: 15 }, 4018],
    ['one nearer a sound a tap made is that sound', { loud: false, late: 15, tapSound: true }, null],
  ])('%s, and the clock stays', (_name, { loud, late, tapSound = false }, expected) => {
    const clock = new HeardClock();
    for (const t of beats(8)) clock.note(t);
    if (tapSound) clock.noteOther(3 + (late + 1) / 1000);
    for (const t of beats(8)) {
      if (t !== 3 || loud) clock.onset(rendered(t) + 18, { renderedAt: rendered });
      // the quiet layer's sounds, or what was heard of beat 3 once the output had its samples
      if (t === 3) clock.onset(rendered(t) + 18 + late, { renderedAt: rendered, softer: true });
    }
    const at = clock.heardAt(3);
    if (expected === null) expect(at).toBeNull();
    else expect(at).toBeCloseTo(expected, 3);
    expect(clock.heardAt(3.5)).toBeCloseTo(4518, 3);
    expect(clock.mapping()?.toPage(4.5)).toBeCloseTo(5518, 3);
  });

  it('takes no soft sound in before two onsets agree', () => {
    const clock = new HeardClock();
    for (const t of beats(3)) clock.note(t);
    clock.onset(rendered(1) + 18, { renderedAt: rendered });
    clock.onset(rendered(1.5) + 30, { renderedAt: rendered, softer: true });
    expect(clock.heardAt(1.5)).toBeNull();
    expect(clock.mapping()).toBeNull();
  });

  it('places no beat before two onsets agree', () => {
    const clock = new HeardClock();
    clock.note(1);
    clock.note(1.5);
    clock.onset(rendered(1) + 30, { renderedAt: rendered });
    expect(clock.heardAt(1)).toBeNull();
    clock.onset(rendered(1.5) + 30, { renderedAt: rendered });
    expect(clock.heardAt(1)).toBeCloseTo(2030, 3);
  });

  it.each<[string, number]>([
    ['a sound begun 20 ms after its time is heard where it starts', 0.02],
    ['one begun 2 ms before its time, its fade-in cut short, is heard at its time', -0.002],
    ['one begun 200 ms after its time, too', 0.2],
  ])('%s, and the clock stays', (_name, lateBy) => {
    const clock = new HeardClock();
    // a fade-in from 4 ms before the sound's time that passes the threshold 1 ms before it; cut, it starts loud
    const fadeIn = (begin: number, at: number) => (s: number) => (s < begin ? 0 : s < Math.max(begin, at - 0.001) ? 0.001 : 0.5);
    const context = { renderedAt: rendered, threshold: 0.004, sampleRate: 48000 };
    for (const t of beats(8)) {
      const cutAt = t === 3 ? t + lateBy : undefined;
      clock.note(t, fadeIn(cutAt ?? t - 0.004, t), cutAt);
      // heard 18 ms after rendering, the cut one from where it began
      const crossing = Math.max(cutAt ?? -Infinity, t - 0.001);
      clock.onset(rendered(crossing) + 18, context);
    }
    expect(clock.heardAt(3)).toBeCloseTo(rendered(Math.max(3, 3 + lateBy)) + 18, 1);
    expect(clock.heardAt(3.5)).toBeCloseTo(4518, 1);
    expect(clock.mapping()?.toPage(4.5)).toBeCloseTo(5518, 1);
  });
});
