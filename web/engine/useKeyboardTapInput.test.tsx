import { renderHook } from '@testing-library/react';
import { WIRELESS_BUTTON_KEY } from './keyBindings';
import { useKeyboardTapInput, type KeyboardTapOptions } from './useKeyboardTapInput';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  document.body.innerHTML = '';
});

function mount(options: Partial<KeyboardTapOptions> = {}) {
  const onTap = vi.fn();
  const hook = renderHook((props: Partial<KeyboardTapOptions>) => useKeyboardTapInput({ mode: 'single', onTap, ...props }), {
    initialProps: options,
  });
  return { ...hook, onTap };
}

function press(code: string, init: KeyboardEventInit = {}, target: EventTarget = window) {
  const event = new KeyboardEvent('keydown', { code, bubbles: true, cancelable: true, ...init });
  const later = vi.fn();
  window.addEventListener('keydown', later);
  target.dispatchEvent(event);
  window.removeEventListener('keydown', later);
  return { prevented: event.defaultPrevented, reachedOthers: later.mock.calls.length > 0 };
}
const release = (code: string) => window.dispatchEvent(new KeyboardEvent('keyup', { code, cancelable: true }));

describe('useKeyboardTapInput', () => {
  it('taps once per press, takes the key first and stops it', () => {
    const { onTap } = mount();
    expect(press('Space')).toEqual({ prevented: true, reachedOthers: false });
    press('Space', { repeat: true });
    release('Space');
    press('Space');
    expect(onTap.mock.calls).toEqual([['left'], ['left']]);
    expect(press('KeyQ')).toEqual({ prevented: false, reachedOthers: true });
  });

  it('passes the key event time stamp, 39 ms earlier for the wireless button', () => {
    localStorage.setItem(WIRELESS_BUTTON_KEY, 'Enter');
    vi.spyOn(performance, 'now').mockReturnValue(10_000);
    const { onTap } = mount({ eventTiming: true });
    const stamped = (code: string, stamp: number) => {
      const event = new KeyboardEvent('keydown', { code, cancelable: true });
      Object.defineProperty(event, 'timeStamp', { value: stamp });
      window.dispatchEvent(event);
    };
    stamped('Space', 9_500);
    stamped('Enter', 9_600);
    expect(onTap.mock.calls).toEqual([['left', 9_500], ['left', 9_561]]);
  });

  it('leaves text fields alone', () => {
    document.body.innerHTML = '<input id="name">';
    const { onTap } = mount();
    expect(press('Space', {}, document.getElementById('name')!).prevented).toBe(false);
    expect(onTap).not.toHaveBeenCalled();
  });

  it('forgets held keys when the window loses focus', () => {
    const { onTap } = mount({ mode: 'dual' });
    press('KeyA');
    window.dispatchEvent(new Event('blur'));
    press('KeyA');
    expect(onTap).toHaveBeenCalledTimes(2);
  });

  it('is idle while disabled and listens again when enabled', () => {
    const { onTap, rerender } = mount({ enabled: false });
    press('Space');
    rerender({ enabled: true });
    press('Space');
    expect(onTap).toHaveBeenCalledTimes(1);
  });
});
