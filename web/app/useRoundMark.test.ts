import { renderHook } from '@testing-library/react';
import { isRoundRunning, whenNoRound } from '../lib/roundActivity';
import { useRoundMark } from './useRoundMark';

describe('useRoundMark', () => {
  it('marks a round while it is on screen, and lets held-back work go on once it is ended early', async () => {
    const { result, rerender, unmount } = renderHook(({ inRound }) => useRoundMark(inRound), { initialProps: { inRound: false } });
    expect(isRoundRunning()).toBe(false);
    rerender({ inRound: true });
    expect(isRoundRunning()).toBe(true);
    let resumed = false;
    void whenNoRound().then(() => (resumed = true));
    result.current();
    await Promise.resolve();
    expect(resumed).toBe(true);
    expect(isRoundRunning()).toBe(false);
    // Leaving the round afterwards ends nothing more.
    rerender({ inRound: false });
    expect(isRoundRunning()).toBe(false);
    rerender({ inRound: true });
    expect(isRoundRunning()).toBe(true);
    unmount();
    expect(isRoundRunning()).toBe(false);
  });
});
