import { HeardLatency } from './heardLatency';

/** Beat sounds every 500 ms from audio time 1 s, rendered at page time = audio ms + 1000. */
const renderedAt = (s: number) => s * 1000 + 1000;
const beats = (n: number) => Array.from({ length: n }, (_, k) => 1 + k * 0.5);

function hear(latency: HeardLatency, sounds: number[], delayOf: (k: number) => number | null): void {
  sounds.forEach((s, k) => {
    latency.note(s);
    const delay = delayOf(k);
    if (delay !== null) latency.onset(renderedAt(s) + delay, renderedAt);
  });
}

describe('HeardLatency', () => {
  it.each<[string, (k: number) => number | null, number | null]>([
    ['nothing heard yet', () => null, null],
    ['a steady 23 ms', () => 23, 23],
    ['a steady 90 ms, a sound card buffer', () => 90, 90],
    ['a few onsets missed', (k) => (k % 3 === 0 ? null : 31), 31],
    ['a queue that grew by 15 ms on beat 6', (k) => (k < 6 ? 18 : 33), 33],
    ['a feedback sound 80 ms after one beat is no beat', (k) => (k === 7 ? 104 : 24), 24],
    ['a stream that starts late and settles', (k) => (k < 2 ? 125 - k * 15 : 70), 70],
  ])('%s', (_name, delayOf, expected) => {
    const latency = new HeardLatency();
    hear(latency, beats(12), delayOf);
    const got = latency.latencyMs();
    if (expected === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(expected, 6);
  });

  it('pays no heed to onsets when nothing was scheduled', () => {
    const latency = new HeardLatency();
    latency.onset(5000, renderedAt);
    latency.onset(5500, renderedAt);
    expect(latency.latencyMs()).toBeNull();
  });
});
