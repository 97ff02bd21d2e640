import { beatsProgress } from './beatsProgress';

describe('beatsProgress', () => {
  it.each([
    { done: 0, total: 60, want: { openEnded: false, total: 60, counted: 0, remaining: 60 } },
    { done: 65, total: 60, want: { openEnded: false, total: 60, counted: 60, remaining: 0 } },
    { done: 10.9, total: 59.5, want: { openEnded: false, total: 60, counted: 10, remaining: 50 } },
    { done: 0, total: 0, want: { openEnded: false, total: 1, counted: 0, remaining: 1 } },
    { done: -3, total: 8, want: { openEnded: false, total: 8, counted: 0, remaining: 8 } },
    { done: 7.6, total: null, want: { openEnded: true, done: 7 } },
    { done: 4, total: Infinity, want: { openEnded: true, done: 4 } },
  ])('done $done of $total', ({ done, total, want }) => {
    expect(beatsProgress(done, total)).toEqual(want);
  });
});
