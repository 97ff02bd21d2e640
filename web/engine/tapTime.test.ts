import { EventStampOffset, compensateTapTime, normalizeEventTimestamp } from './tapTime';

describe('compensateTapTime', () => {
  it.each([
    ['button', true, 961], ['button', false, 961], ['wired', true, 1000], ['wired', false, 1000],
    ['screen', true, 1000], ['wrist', false, 1000],
  ])('1000 ms of kind %s (audio %s) is %i', (kind, includeAudio, time) => {
    expect(compensateTapTime(1000, kind, { includeAudio })).toBe(time);
  });
});

describe('normalizeEventTimestamp', () => {
  it.each<[string, unknown, { now?: number; timeOrigin?: number; wallNow?: number }, number]>([
    ['a page-clock stamp', 4000, { now: 5000 }, 4000],
    ['a stamp later than now', 6000, { now: 5000 }, 5000],
    ['a zero stamp', 0, { now: 5000 }, 5000],
    ['a negative stamp', -3, { now: 5000 }, 5000],
    ['a non-number', 'x', { now: 5000 }, 5000],
    ['NaN', NaN, { now: 5000 }, 5000],
    ['an epoch stamp', 1_700_000_004_500, { now: 5000, timeOrigin: 1_700_000_000_000 }, 4500],
    ['an epoch stamp through the wall clock', 1_700_000_004_500, { now: 5000, timeOrigin: undefined, wallNow: 1_700_000_005_000 }, 4500],
    ['an epoch stamp with no origin', 1_700_000_004_500, { now: 5000, timeOrigin: undefined, wallNow: undefined }, 5000],
    ['an epoch stamp before the origin', 1_699_999_999_000, { now: 5000, timeOrigin: 1_700_000_000_000 }, 5000],
    ['a stamp 70 s old', 30_000, { now: 100_000 }, 100_000],
    ['a stamp 60 s old', 40_000, { now: 100_000 }, 40_000],
  ])('%s', (_name, stamp, clocks, result) => {
    expect(normalizeEventTimestamp(stamp, clocks)).toBe(result);
  });

  it('reads the page clock when no usable now is given', () => {
    vi.spyOn(performance, 'now').mockReturnValue(777);
    expect(normalizeEventTimestamp(0, { now: -1 })).toBe(777);
    expect(normalizeEventTimestamp(700)).toBe(700);
    vi.restoreAllMocks();
  });
});

describe('event stamps that run ahead of the page clock', () => {
  // Each press: its true page time, the stamp's lead, and how late the page handled it.
  const press = (at: number, lead: number, handledAfter: number) => ({ stamp: at + lead, now: at + handledAfter });

  it.each<[string, { stamp: number; now: number }[], number]>([
    ['X-server presses handled at once teach the lead', [press(1000, 12, 0.5), press(2000, 12, 1), press(3000, 12, 0.4)], 3000],
    ['a press handled 37 ms late is still timed at its press', [press(1000, 12, 0.4), press(2000, 12, 37)], 2000],
    ['stamps on the page clock are taken as they are', [press(1000, 0, 2), press(2000, 0, 3)], 2000],
    ['a made-up stamp far ahead is refused', [press(1000, 500, 0)], 1000],
  ])('%s', (_name, presses, lastPressAt) => {
    const stamps = new EventStampOffset();
    let time = NaN;
    for (const p of presses) time = normalizeEventTimestamp(p.stamp, { now: p.now, stamps });
    expect(Math.abs(time - lastPressAt)).toBeLessThanOrEqual(1);
  });

  it('learns from input that is no tap, so the first tap is timed well', () => {
    const stamps = new EventStampOffset();
    stamps.observe(512, 500); // a pointer move handled at once: 12 ms ahead
    expect(normalizeEventTimestamp(1012, { now: 1040, stamps })).toBe(1000);
  });

  it('never answers a time after the handler ran', () => {
    const stamps = new EventStampOffset();
    expect(normalizeEventTimestamp(1010, { now: 1000, stamps })).toBe(1000);
  });
});
