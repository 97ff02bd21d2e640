import { renderHook } from '@testing-library/react';
import { useEscapeKey } from './useEscapeKey';

const press = (key: string, prevented = false) => {
  const event = new KeyboardEvent('keydown', { key, cancelable: true });
  if (prevented) event.preventDefault();
  window.dispatchEvent(event);
};

describe('useEscapeKey', () => {
  it.each<[string, boolean, string, boolean, number]>([
    ['Escape closes what is open', true, 'Escape', false, 1],
    ['another key does not', true, 'Enter', false, 0],
    ['nothing is closed while shut', false, 'Escape', false, 0],
    ['a panel that took the key for itself keeps it', true, 'Escape', true, 0],
  ])('%s', (_name, open, key, prevented, calls) => {
    const close = vi.fn();
    const { unmount } = renderHook(() => useEscapeKey(open, close));
    press(key, prevented);
    expect(close).toHaveBeenCalledTimes(calls);
    unmount();
    press('Escape');
    expect(close).toHaveBeenCalledTimes(calls);
  });
});
