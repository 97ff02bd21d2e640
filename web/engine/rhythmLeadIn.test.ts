import { isInLeadIn, leadInCountdown, leadInGain, leadInTimes } from './rhythmLeadIn';

describe('lead-in helpers', () => {
  it.each([[-3, 3], [-2.5, 3], [-2, 2], [-0.01, 1], [0, 0], [-3.01, 0], [NaN, 0], [Infinity, 0], [-Infinity, 0], [1.5, 0]])(
    'leadInCountdown(%d) is %i', (p, n) => {
      expect(leadInCountdown(p)).toBe(n);
    },
  );

  it('counts in over a custom number of beats', () => {
    expect(leadInCountdown(-3.5, 4)).toBe(4);
  });

  it.each([[-0.6, true], [-0.5, false], [-0.4, false], [0, false]])('isInLeadIn(%d) is %s', (p, inside) => {
    expect(isInLeadIn(p)).toBe(inside);
  });

  it('places the lead-in clicks one beat apart before the first beat', () => {
    expect(leadInTimes(10, 0.5)).toEqual([8.5, 9, 9.5]);
    expect(leadInTimes(4, 1, 2)).toEqual([2, 3]);
    expect(leadInGain).toBe(0.7);
  });
});
