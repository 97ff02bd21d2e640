import { HostClockOffset, MAX_KEPT_ROUND_TRIPS, type ClockRoundTrip } from './hostClockOffset';

// The host clock runs this far ahead of the page clock in every case.
const OFFSET = 5_000_000.375;

/** A round trip whose host reading fell `hostAfterMs` after sending, on a page clock of `resolution`. */
function trip(sentAt: number, roundTripMs: number, hostAfterMs: number, resolution = 0): ClockRoundTrip {
  const floor = (t: number) => (resolution ? Math.floor(t / resolution) * resolution : t);
  return { sentAt: floor(sentAt), hostMs: sentAt + hostAfterMs + OFFSET, answeredAt: floor(sentAt + roundTripMs) };
}

function estimateOf(trips: ClockRoundTrip[], resolution?: number): number | null {
  const estimate = new HostClockOffset(resolution);
  for (const t of trips) estimate.add(t);
  return estimate.offset();
}

describe('HostClockOffset', () => {
  it('has no estimate before the first round trip', () => {
    expect(new HostClockOffset().offset()).toBeNull();
    expect(new HostClockOffset().toPageTime(1)).toBeNull();
  });

  it.each<[string, ClockRoundTrip[], number]>([
    ['one symmetric trip gives its midpoint', [trip(100.5, 2, 1)], 0],
    // The host answered at once, the answer then waited 20 ms in the page.
    ['one lopsided trip is off by half its delay', [trip(100.5, 20, 0.1)], -9.9],
    ['a fast trip outweighs slow lopsided ones', [trip(100.5, 20, 0.1), trip(3000.5, 0.2, 0.1), trip(6000.5, 40, 39)], 0],
    ['slow trips in both directions close in on it', [trip(100.5, 30, 0.5), trip(3000.5, 30, 29.5)], 0],
  ])('%s', (_name, trips, error) => {
    expect(estimateOf(trips)! - OFFSET).toBeCloseTo(error, 6);
  });

  it('pins down a page clock of whole milliseconds far below its resolution', () => {
    // 0.2 ms round trips at phases all over the millisecond, as a real refresh sees them.
    const trips = Array.from({ length: 32 }, (_, i) => trip(1000 + i * 3000.37, 0.2, 0.1, 1));
    expect(trips.every((t) => Number.isInteger(t.sentAt))).toBe(true);
    expect(Math.abs(estimateOf(trips)! - OFFSET)).toBeLessThan(0.05);
    // Treating the readings as exact would be off by about half a millisecond.
    expect(Math.abs(estimateOf(trips, 0)! - OFFSET)).toBeGreaterThan(0.3);
  });

  it('leaves out the round trips from before a clock step', () => {
    const old = Array.from({ length: 10 }, (_, i) => ({ ...trip(i * 100, 0.2, 0.1), hostMs: trip(i * 100, 0.2, 0.1).hostMs - 50 }));
    const recent = [trip(5000.5, 4, 2), trip(6000.5, 0.4, 0.2)];
    expect(estimateOf([...old, ...recent])! - OFFSET).toBeCloseTo(0, 6);
  });

  it.each<[string, ClockRoundTrip]>([
    ['an answer before its sending', { sentAt: 10, hostMs: 1, answeredAt: 9 }],
    ['a reading that is no number', { sentAt: 10, hostMs: NaN, answeredAt: 11 }],
  ])('ignores %s', (_name, bad) => {
    expect(estimateOf([bad])).toBeNull();
  });

  it(`keeps the last ${MAX_KEPT_ROUND_TRIPS} round trips`, () => {
    // A very tight early trip is forgotten once enough newer ones came.
    const early = trip(0.5, 0, 0);
    const later = Array.from({ length: MAX_KEPT_ROUND_TRIPS }, (_, i) => trip(1000.5 + i * 10, 10, 0));
    expect(estimateOf([early, ...later])! - OFFSET).toBeCloseTo(-5, 6);
    expect(estimateOf([...later, early])! - OFFSET).toBeCloseTo(0, 6);
  });

  it('maps a host reading onto the page clock', () => {
    const estimate = new HostClockOffset();
    estimate.add(trip(100.5, 0, 0));
    expect(estimate.toPageTime(OFFSET + 250.25)).toBeCloseTo(250.25, 6);
  });
});
