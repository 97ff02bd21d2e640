import { compensateTapTime, normalizeEventTimestamp } from './tapTime';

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
