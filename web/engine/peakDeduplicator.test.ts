import { PeakDeduplicator } from './peakDeduplicator';

describe('PeakDeduplicator', () => {
  it.each<[unknown, boolean]>([[0, true], [12.5, true], [-1, false], [NaN, false], [Infinity, false], ['5', false], [null, false]])(
    'a fresh filter accepts %o: %s', (value, accepted) => {
      expect(new PeakDeduplicator().accept(value)).toBe(accepted);
    },
  );

  it('remembers the last 64 accepted peaks', () => {
    const d = new PeakDeduplicator();
    expect(d.accept(1000)).toBe(true);
    expect(d.accept(1000)).toBe(false);
    for (let i = 0; i < 63; i += 1) expect(d.accept(i)).toBe(true);
    expect(d.accept(1000)).toBe(false);
    expect(d.accept(63)).toBe(true);
    expect(d.order).toHaveLength(64);
    expect(d.seen.size).toBe(64);
    expect(d.accept(1000)).toBe(true);
  });

  it('forgets everything on reset', () => {
    const d = new PeakDeduplicator();
    d.accept(7);
    d.reset();
    expect(d.accept(7)).toBe(true);
  });
});
