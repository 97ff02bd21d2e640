import {
  ClockFit, audioToPerfTime, outputLatencySeconds, outputTimestamp, perfToAudioTime, readAudioClock, type ClockContext,
} from './audioClock';

/** A small seeded generator, so noisy cases repeat exactly. */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

describe('output latency and raw stamps', () => {
  it.each([
    [{ currentTime: 0 }, 0],
    [{ currentTime: 0, baseLatency: 0.005, outputLatency: 0.02 }, 0.025],
    [{ currentTime: 0, baseLatency: NaN, outputLatency: 0.02 }, 0.02],
    [{ currentTime: 0, baseLatency: 0.005, outputLatency: Infinity }, 0.005],
  ])('outputLatencySeconds(%o) is %d', (context, latency) => {
    expect(outputLatencySeconds(context)).toBeCloseTo(latency, 12);
  });

  const stamped = (contextTime: number, performanceTime: number): ClockContext => ({
    currentTime: 3.02,
    getOutputTimestamp: () => ({ contextTime, performanceTime }),
  });
  it.each([
    ['missing method', { currentTime: 0 }, null],
    ['empty stamp', { currentTime: 0, getOutputTimestamp: () => ({}) }, null],
    ['zero performance time', stamped(3, 0), null],
    ['non-finite context time', stamped(NaN, 5000), null],
    ['throwing', { currentTime: 0, getOutputTimestamp: () => { throw new Error('x'); } }, null],
    ['usable', stamped(3, 4990), { contextTime: 3, performanceTime: 4990 }],
    ['ahead of the page clock', stamped(3, 8002), null],
    ['stale', stamped(2.2, 4200), null],
    ['heard ahead of what is rendered', stamped(3.1, 5000), null],
  ])('%s', (_name, context, expected) => {
    expect(outputTimestamp(context as ClockContext, 5000)).toEqual(expected);
  });
});

/**
 * A context whose true heard time at page time t is (t - 1000) / 1000 * rate,
 * rendered 30 ms ahead of what is heard, read every 16 ms.
 */
interface Recording {
  rate?: number;
  /** The stamp for a reading at page time now, or none. */
  stamp?: (now: number, heard: number) => { contextTime: number; performanceTime: number } | undefined;
  /** Reading noise on currentTime, ms. */
  noise?: (now: number) => number;
}

const LATENCY_S = 0.03;

function play(recording: Recording, untilMs: number) {
  const rate = recording.rate ?? 1;
  const heardAt = (t: number) => ((t - 1000) / 1000) * rate;
  const context = {
    currentTime: 0,
    state: 'running',
    outputLatency: LATENCY_S,
    now: 1000,
    getOutputTimestamp() {
      return recording.stamp?.(this.now, heardAt(this.now)) ?? {};
    },
  };
  let mapping = readAudioClock(context, 1000);
  for (let now = 1000; now <= untilMs; now += 16) {
    context.now = now;
    context.currentTime = heardAt(now) + LATENCY_S + (recording.noise?.(now) ?? 0) / 1000;
    mapping = readAudioClock(context, now);
  }
  return { context, mapping, heardAt };
}

describe('which mapping is used', () => {
  const consistent = (now: number, heard: number) => ({ contextTime: heard - 0.004, performanceTime: now - 4 });
  it.each<[string, Recording, 'stamp' | 'fallback']>([
    ['consistent stamps', { stamp: consistent }, 'stamp'],
    ['no stamps', {}, 'fallback'],
    // WebKitGTK: about now + contextTime x 1000.
    ['stamps ahead of now', { stamp: (now, heard) => ({ contextTime: heard, performanceTime: now + heard * 1000 }) }, 'fallback'],
    ['stamps at a wrong rate', { stamp: (now, heard) => ({ contextTime: heard * 0.9, performanceTime: now }) }, 'fallback'],
    ['stamps that jump', {
      stamp: (now, heard) => ({ contextTime: heard + (Math.floor(now / 100) % 2) * 0.04, performanceTime: now }),
    }, 'fallback'],
    ['stamps that stand still', { stamp: () => ({ contextTime: 0.5, performanceTime: 1500 }) }, 'fallback'],
    ['stamps that come and go', { stamp: (now, heard) => (now % 320 < 160 ? consistent(now, heard) : undefined) }, 'fallback'],
  ])('%s: %s', (_name, recording, source) => {
    const { mapping, heardAt } = play(recording, 4000);
    expect(mapping.source).toBe(source);
    // Both the consistent stamps and the fallback tell the truth here.
    expect(mapping.toAudio(3990)).toBeCloseTo(heardAt(3990), 6);
    expect(mapping.toPage(mapping.toAudio(3990))).toBeCloseTo(3990, 6);
  });

  it('starts afresh when the context stops running', () => {
    const { context } = play({}, 3000);
    context.state = 'suspended';
    context.currentTime = 2.03;
    expect(readAudioClock(context, 9000).toAudio(9000)).toBeCloseTo(2, 9);
    context.state = 'running';
    expect(perfToAudioTime(context, 9000, 9000)).toBeCloseTo(2, 9);
    expect(audioToPerfTime(context, 2, 9000)).toBeCloseTo(9000, 6);
  });

});

describe('filtering', () => {
  it('follows a drift of the audio clock', () => {
    const { mapping, heardAt } = play({ rate: 1.0005 }, 61000);
    expect(Math.abs(mapping.toAudio(61000) - heardAt(61000)) * 1000).toBeLessThan(0.2);
  });

  it.each([3, 18, 27])('keeps ±5 ms noise of the output stamps out of every tap (seed %d)', (seed) => {
    const next = random(seed);
    const heardAt = (t: number) => (t - 1000) / 1000;
    const context = { currentTime: 0, state: 'running', outputLatency: LATENCY_S, now: 1000, getOutputTimestamp() {
      return { contextTime: heardAt(this.now) + (next() - 0.5) * 0.01, performanceTime: this.now };
    } };
    let worst = 0;
    for (let now = 1000; now <= 40000; now += 16) {
      context.now = now;
      context.currentTime = heardAt(now) + LATENCY_S;
      // A tap a little before the reading, as a queued key press would be.
      const tapAt = now - next() * 40;
      const mapped = perfToAudioTime(context, tapAt, now);
      if (now > 9000) worst = Math.max(worst, Math.abs(mapped - heardAt(tapAt)) * 1000);
    }
    expect(worst).toBeLessThan(1);
  });

  /**
   * WebKit's current time as recorded: it moves in steps of `stepMs` (the end
   * of the audio rendered so far), and the page reads it each frame, a little
   * late. `stand` holds the clock still over a span, then lets it catch up
   * (`fallBackMs` 0) or run on that much behind. Once every `late.everyMs`,
   * the frame reads the clock again `late.byMs` into it and pairs that reading
   * with the page time the frame began at.
   */
  interface StepPattern {
    stepMs: number;
    frameMs: number;
    stand?: { from: number; to: number; fallBackMs: number };
    late?: { everyMs: number; byMs: number };
  }
  function playSteps(pattern: StepPattern, seed: number, untilMs: number, onTap: (error: number, now: number) => void) {
    const next = random(seed);
    const context = { currentTime: 0, state: 'running', outputLatency: LATENCY_S };
    const { stepMs, frameMs, stand, late } = pattern;
    let lateAt = late ? 1000 + late.everyMs : Infinity;
    const lost = (t: number) => (stand && t >= stand.to ? stand.fallBackMs : 0);
    const heardAt = (t: number) => (t - 1000 - lost(t)) / 1000;
    const shownAt = (t: number) => {
      const at = stand && t >= stand.from && t < stand.to ? stand.from : t;
      const rendered = (heardAt(at) + LATENCY_S) * 1000;
      return (Math.floor(rendered / stepMs) * stepMs) / 1000;
    };
    for (let frame = 1000; frame <= untilMs; frame += frameMs * (0.9 + next() * 0.2)) {
      const now = frame + next() * 4;
      context.currentTime = shownAt(now);
      const tapAt = now - next() * 40;
      onTap((perfToAudioTime(context, tapAt, now) - heardAt(tapAt)) * 1000, now);
      if (late && now >= lateAt) {
        context.currentTime = shownAt(now + late.byMs);
        perfToAudioTime(context, tapAt, now);
        lateAt += late.everyMs;
      }
    }
  }

  // Fewer readings a step (large steps, a slow page) leave fewer readings right after one.
  it.each<[string, StepPattern, number]>([
    ['render quanta of 2.9 ms read at 60 fps', { stepMs: 2.9, frameMs: 16.7 }, 1],
    ['5.8 ms steps', { stepMs: 5.8, frameMs: 16.7 }, 1],
    ['bursts of 23.2 ms', { stepMs: 23.2, frameMs: 16.7 }, 1],
    ['32 ms chunks', { stepMs: 32, frameMs: 16.7 }, 1],
    ['64 ms chunks', { stepMs: 64, frameMs: 16.7 }, 2],
    ['32 ms chunks at 10 fps', { stepMs: 32, frameMs: 100 }, 3],
    ['a 412 ms stand that catches up', { stepMs: 5.8, frameMs: 16.7, stand: { from: 12000, to: 12412, fallBackMs: 0 } }, 1],
    ['a reading 14 ms into a frame, paired with its start, once a beat', { stepMs: 5.8, frameMs: 16.7, late: { everyMs: 667, byMs: 14 } }, 1],
    ['a reading 40 ms into a frame, paired with its start, once a beat', { stepMs: 5.8, frameMs: 16.7, late: { everyMs: 667, byMs: 40 } }, 1],
    ['32 ms chunks, and a reading 40 ms into a frame once a second', { stepMs: 32, frameMs: 16.7, late: { everyMs: 1000, byMs: 40 } }, 1],
  ])('follows the current time\'s envelope: %s', (_name, pattern, toleranceMs) => {
    for (const seed of [3, 18, 27]) {
      let worst = 0;
      playSteps(pattern, seed, 30000, (error, now) => {
        const inStand = pattern.stand && now >= pattern.stand.from && now < pattern.stand.to + 500;
        if (now > 8000 && !inStand) worst = Math.max(worst, Math.abs(error));
      });
      expect(worst).toBeLessThan(toleranceMs);
    }
  });

  it('moves with a clock that fell back and runs on behind', () => {
    const stand = { from: 12000, to: 12300, fallBackMs: 300 };
    let worst = 0;
    playSteps({ stepMs: 5.8, frameMs: 16.7, stand }, 5, 20000, (error, now) => {
      if (now > stand.to + 300) worst = Math.max(worst, Math.abs(error));
    });
    expect(worst).toBeLessThan(1);
  });

  it('drops readings of a clock that stood for a while, and moves with a real shift', () => {
    const fit = new ClockFit();
    for (let t = 0; t <= 2000; t += 4) fit.add(t, t / 1000);
    // WebKit under load: the current time stands for 200 ms, then catches up.
    for (let t = 2004; t <= 2200; t += 4) fit.add(t, 2);
    expect(fit.mapping('fallback')!.toAudio(2200)).toBeCloseTo(2.2, 3);
    for (let t = 2204; t <= 2600; t += 4) fit.add(t, t / 1000 + 0.05);
    expect(fit.mapping('fallback')!.toAudio(2600)).toBeCloseTo(2.6, 3);
    for (let t = 2604; t <= 3200; t += 4) fit.add(t, t / 1000 + 0.05);
    expect(fit.mapping('fallback')!.toAudio(3200)).toBeCloseTo(3.25, 3);
  });

  it('starts afresh when it has refused every reading for a second', () => {
    const fit = new ClockFit();
    for (let t = 0; t <= 2000; t += 4) fit.add(t, t / 1000);
    // readings that never settle on a level: the clock runs at twice the rate
    for (let t = 2004; t <= 3020; t += 4) fit.add(t, 2 + ((t - 2000) / 1000) * 2);
    expect(Math.abs(fit.mapping('fallback')!.toAudio(3020) - 4.04)).toBeLessThan(0.025);
  });

});
