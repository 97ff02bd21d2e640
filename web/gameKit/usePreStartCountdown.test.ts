import { act, renderHook } from '@testing-library/react';
import { usePreStartCountdown } from './usePreStartCountdown';
import { isRoundRunning, markRoundRunning } from '../lib/roundActivity';

afterEach(() => vi.useRealTimers());

it('reads 3, 2, 1 in 800 ms steps, reaches 0 after 2.4 s and stays there', () => {
  vi.useFakeTimers();
  const { result, unmount } = renderHook(() => usePreStartCountdown());
  const seen: Array<[number, number]> = [[0, result.current]];
  for (let ms = 100; ms <= 4000; ms += 100) {
    act(() => vi.advanceTimersByTime(100));
    if (result.current !== seen[seen.length - 1][1]) seen.push([ms, result.current]);
  }
  expect(seen).toEqual([[0, 3], [800, 2], [1600, 1], [2400, 0]]);
  unmount();
  expect(vi.getTimerCount()).toBe(0);
});

it('lets background work go on during a round while it counts, not once the engine starts nor after it is gone', () => {
  vi.useFakeTimers();
  const endRound = markRoundRunning();
  try {
    const { unmount } = renderHook(() => usePreStartCountdown());
    expect(isRoundRunning()).toBe(false);
    for (let ms = 100; ms <= 2300; ms += 100) act(() => vi.advanceTimersByTime(100));
    expect(isRoundRunning()).toBe(false);
    act(() => vi.advanceTimersByTime(100));
    expect(isRoundRunning()).toBe(true);
    unmount();
    const again = renderHook(() => usePreStartCountdown());
    again.unmount();
    expect(isRoundRunning()).toBe(true);
  } finally {
    endRound();
  }
});
