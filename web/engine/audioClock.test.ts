import { audioToPerfTime, outputLatencySeconds, outputTimestamp, perfToAudioTime, type ClockContext } from './audioClock';

const fallbackContext: ClockContext = { currentTime: 10, baseLatency: 0.01, outputLatency: 0.04 };
const stampedContext = (contextTime: number, performanceTime: number): ClockContext => ({
  currentTime: 10,
  baseLatency: 0.01,
  outputLatency: 0.04,
  getOutputTimestamp: () => ({ contextTime, performanceTime }),
});

describe('output latency and timestamps', () => {
  it.each([
    [{ currentTime: 0 }, 0],
    [{ currentTime: 0, baseLatency: 0.005, outputLatency: 0.02 }, 0.025],
    [{ currentTime: 0, baseLatency: NaN, outputLatency: 0.02 }, 0.02],
    [{ currentTime: 0, baseLatency: 0.005, outputLatency: Infinity }, 0.005],
  ])('outputLatencySeconds(%o) is %d', (context, latency) => {
    expect(outputLatencySeconds(context)).toBeCloseTo(latency, 12);
  });

  it.each([
    ['missing method', { currentTime: 0 }, null],
    ['empty stamp', { currentTime: 0, getOutputTimestamp: () => ({}) }, null],
    ['zero performance time', stampedContext(3, 0), null],
    ['non-finite context time', stampedContext(NaN, 5), null],
    ['throwing', { currentTime: 0, getOutputTimestamp: () => { throw new Error('x'); } }, null],
    ['usable', stampedContext(3, 5000), { contextTime: 3, performanceTime: 5000 }],
    ['ahead of the page clock', stampedContext(3, 8002), null],
  ])('%s', (_name, context, expected) => {
    expect(outputTimestamp(context as ClockContext, 5000)).toEqual(expected);
  });
});

describe('clock mapping', () => {
  it('without a timestamp maps through the current time minus the output latency', () => {
    // Heard now: 10 - 0.05 = 9.95 s at page time 2000 ms.
    expect(perfToAudioTime(fallbackContext, 2000, 2000)).toBeCloseTo(9.95, 12);
    expect(perfToAudioTime(fallbackContext, 2500, 2000)).toBeCloseTo(10.45, 12);
    expect(audioToPerfTime(fallbackContext, 9.95, 2000)).toBeCloseTo(2000, 9);
    expect(audioToPerfTime(fallbackContext, 11, 2000)).toBeCloseTo(3050, 9);
  });

  it('with a timestamp maps through it and ignores the current time', () => {
    const context = stampedContext(7.5, 4000);
    expect(perfToAudioTime(context, 4000, 99999)).toBeCloseTo(7.5, 12);
    expect(perfToAudioTime(context, 4250, 5000)).toBeCloseTo(7.75, 12);
    expect(audioToPerfTime(context, 8, 5000)).toBeCloseTo(4500, 9);
  });

  it.each([
    ['fallback', fallbackContext],
    ['timestamp', stampedContext(7.5, 4000)],
  ])('round-trips a page time (%s)', (_name, context) => {
    const t = 4321.5;
    expect(audioToPerfTime(context, perfToAudioTime(context, t, 4000), 4000)).toBeCloseTo(t, 6);
  });
});
