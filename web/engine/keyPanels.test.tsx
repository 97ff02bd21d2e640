import { act, fireEvent, render, screen } from '@testing-library/react';
import { LEFT_PEDAL_CONFLICT, PEDAL_BINDINGS_KEY, WIRELESS_BUTTON_KEY } from './keyBindings';
import { PEDALS_NOT_SAVED, RhythmPedalSettings } from './RhythmPedalSettings';
import { breakStorage } from './testing/storage';
import { WirelessButtonSettings } from './WirelessButtonSettings';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

const key = (type: 'keydown' | 'keyup', code: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent(type, { code, key: code === 'Escape' ? 'Escape' : code, cancelable: true, ...init });
  const below = vi.fn();
  window.addEventListener(type, below);
  act(() => {
    window.dispatchEvent(event);
  });
  window.removeEventListener(type, below);
  return { prevented: event.defaultPrevented, reachedOthers: below.mock.calls.length > 0 };
};
const press = (code: string, init?: KeyboardEventInit) => {
  key('keydown', code, init);
  key('keyup', code);
};

function openPedals() {
  render(<RhythmPedalSettings />);
  const details = document.querySelector('details.rhythm-pedal-settings') as HTMLDetailsElement;
  act(() => {
    details.open = true;
    details.dispatchEvent(new Event('toggle'));
  });
}

describe('WirelessButtonSettings', () => {
  it('records Enter on release, saves it and enters the test', () => {
    render(<WirelessButtonSettings dual />);
    expect(screen.getByText('未录入')).toBeInTheDocument();
    expect(screen.getByText('测试')).toBeDisabled();
    fireEvent.click(screen.getByText('录入按钮'));
    expect(screen.getByRole('status')).toHaveTextContent('按一下无线按钮');
    expect(key('keydown', 'Enter')).toEqual({ prevented: true, reachedOthers: false });
    expect(screen.getByRole('status')).toHaveTextContent('松开按钮');
    key('keyup', 'Enter');
    expect(localStorage.getItem(WIRELESS_BUTTON_KEY)).toBe('Enter');
    expect(screen.getByText('已录入 · 回车 · 左手')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('已保存');
    press('Enter');
    press('Enter');
    expect(screen.getByText('拍击 2 次')).toBeInTheDocument();
    press('KeyQ');
    expect(screen.getByRole('status')).toHaveTextContent('不是已录入的按钮');
  });

  it.each([
    ['Control held', 'Enter', { ctrlKey: true }],
    ['a function key outside F13–F24', 'F5', {}],
  ])('refuses %s with "请用单个按键"', (_name, code, init) => {
    render(<WirelessButtonSettings />);
    fireEvent.click(screen.getByText('录入按钮'));
    key('keydown', code, init);
    key('keyup', code);
    expect(screen.getByRole('status')).toHaveTextContent('请用单个按键');
    expect(localStorage.getItem(WIRELESS_BUTTON_KEY)).toBeNull();
  });

  it('shows a failed save and a failed unbind', () => {
    localStorage.setItem(WIRELESS_BUTTON_KEY, 'F19');
    render(<WirelessButtonSettings />);
    expect(screen.getByText('已录入 · F19')).toBeInTheDocument();
    breakStorage(['setItem']);
    fireEvent.click(screen.getByText('重新录入'));
    press('F20');
    expect(screen.getByRole('status')).toHaveTextContent('未保存，请重录');
    fireEvent.click(screen.getByText('解绑'));
    expect(screen.getByRole('status')).toHaveTextContent('解绑失败，请重试');
  });

  it('leaves keys alone while idle', () => {
    render(<WirelessButtonSettings />);
    expect(key('keydown', 'Enter')).toEqual({ prevented: false, reachedOthers: true });
  });
});

describe('RhythmPedalSettings', () => {
  it('shows the default pedals and records a side', () => {
    openPedals();
    expect(screen.getByText('左 F19 · 右 F20')).toBeInTheDocument();
    expect(screen.getByText('恢复默认')).toBeDisabled();
    fireEvent.click(screen.getByLabelText('录入左踏板'));
    expect(screen.getByRole('status')).toHaveTextContent('踩一下左踏板');
    expect(key('keydown', 'F13')).toEqual({ prevented: true, reachedOthers: false });
    expect(screen.getByRole('status')).toHaveTextContent('已保存');
    key('keyup', 'F13');
    expect(localStorage.getItem(PEDAL_BINDINGS_KEY)).toBe('{"left":"F13","right":"F20"}');
    expect(screen.getByLabelText('录入左踏板')).toHaveAttribute('aria-pressed', 'false');
  });

  it('shows the conflict with the tap keys as an error and keeps the old binding', () => {
    openPedals();
    fireEvent.click(screen.getByLabelText('录入左踏板'));
    press('KeyL');
    expect(screen.getByRole('status')).toHaveTextContent(LEFT_PEDAL_CONFLICT);
    expect(screen.getByRole('status')).toHaveClass('error');
    expect(screen.getByText('左 F19 · 右 F20')).toBeInTheDocument();
  });

  it.each([
    ['an unusable key', 'F5', {}, '这个按键不能用'],
    ['a modified key', 'F13', { altKey: true }, '请单独踩一个踏板'],
  ])('refuses %s', (_name, code, init, message) => {
    openPedals();
    fireEvent.click(screen.getByLabelText('录入右踏板'));
    press(code, init);
    expect(screen.getByRole('status')).toHaveTextContent(message);
  });

  it('swaps, then resets to the default', () => {
    openPedals();
    fireEvent.click(screen.getByText('互换'));
    expect(screen.getByText('左 F20 · 右 F19')).toBeInTheDocument();
    fireEvent.click(screen.getByText('恢复默认'));
    expect(screen.getByText('左 F19 · 右 F20')).toBeInTheDocument();
    expect(localStorage.getItem(PEDAL_BINDINGS_KEY)).toBeNull();
  });

  it('counts pedal presses per side in a test', () => {
    openPedals();
    fireEvent.click(screen.getByText('测试'));
    press('F19');
    press('F20');
    press('F20');
    const counters = screen.getByLabelText('踏板测试计数');
    expect(counters).toHaveTextContent('左踏板 1 次');
    expect(counters).toHaveTextContent('右踏板 2 次');
    press('KeyQ');
    expect(screen.getByRole('status')).toHaveTextContent('这个踏板还没录入');
  });

  it('reports a swap that storage refused', () => {
    openPedals();
    breakStorage(['setItem']);
    fireEvent.click(screen.getByText('互换'));
    expect(screen.getByRole('status')).toHaveTextContent(PEDALS_NOT_SAVED);
  });
});

describe('capture coordination', () => {
  it('a pedal recording cancels the wireless recording', () => {
    render(<WirelessButtonSettings />);
    openPedals();
    fireEvent.click(screen.getByText('录入按钮'));
    expect(screen.getByText('等待按下…')).toBeInTheDocument();
    fireEvent.click(screen.getByLabelText('录入左踏板'));
    expect(screen.queryByText('等待按下…')).toBeNull();
    press('F14');
    expect(localStorage.getItem(WIRELESS_BUTTON_KEY)).toBeNull();
    expect(localStorage.getItem(PEDAL_BINDINGS_KEY)).toBe('{"left":"F14","right":"F20"}');
  });

  it('a plain capture event (drawer closed) and focus loss cancel every panel', () => {
    render(<WirelessButtonSettings />);
    fireEvent.click(screen.getByText('录入按钮'));
    act(() => {
      window.dispatchEvent(new Event('rhythm-input-capture-start'));
    });
    expect(screen.getByText('录入按钮')).toBeInTheDocument();
    fireEvent.click(screen.getByText('录入按钮'));
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    expect(screen.getByText('录入按钮')).toBeInTheDocument();
  });
});
