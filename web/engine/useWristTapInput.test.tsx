import { act, renderHook } from '@testing-library/react';
import { WIRELESS_BUTTON_KEY } from './keyBindings';
import { installFakeHost, removeFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { useWristTapInput, type WristTapOptions } from './useWristTapInput';

let host: FakeHost;
const now = 10_000;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  host.handle('connect_motion_device', { connected: false, portName: null, deviceName: null });
  vi.spyOn(performance, 'now').mockImplementation(() => now);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeHost();
  localStorage.clear();
});

async function mount(options: Partial<WristTapOptions> = {}) {
  const onTap = vi.fn();
  const onStatus = vi.fn();
  const hook = renderHook((props: Partial<WristTapOptions>) => useWristTapInput({ enabled: true, onTap, onStatus, ...props }), {
    initialProps: options,
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
  return { ...hook, onTap, onStatus };
}

const tap = (payload: object) => act(() => host.emit('motion-tap', { peakUs: 1, latencyMs: 0, ...payload }));

describe('useWristTapInput taps', () => {
  it.each<[string, number | null, number, number]>([
    ['latency moves the tap back', 30, 9970, 30],
    ['latency is clamped to 250 ms', 400, 9750, 250],
    ['negative latency counts as 0', -20, 10000, 0],
    ['null latency counts as 0', null, 10000, 0],
  ])('%s', async (_name, latencyMs, time, latency) => {
    const { onTap } = await mount();
    tap({ peakUs: 5, latencyMs, deviceId: 'AA', deviceName: 'Band A' });
    expect(onTap).toHaveBeenCalledWith(time, {
      inputSource: 'wrist', inputLatencyMs: latency, inputDeviceId: 'AA', inputDeviceName: 'Band A', inputConnectionInterrupted: false,
    });
  });

  it('drops a repeated peak until 64 other peaks were accepted', async () => {
    const { onTap } = await mount();
    tap({ peakUs: 7 });
    tap({ peakUs: 7 });
    expect(onTap).toHaveBeenCalledTimes(1);
    for (let i = 100; i < 164; i += 1) tap({ peakUs: i });
    tap({ peakUs: 7 });
    expect(onTap).toHaveBeenCalledTimes(66);
  });

  it.each<[string, Partial<WristTapOptions>, object, boolean]>([
    ['usb drops a BLE tap', { transport: 'usb' }, { deviceId: 'AA' }, false],
    ['usb takes a USB tap', { transport: 'usb' }, {}, true],
    ['bluetooth takes only its sensor', { transport: 'bluetooth', deviceId: 'AA' }, { deviceId: 'AA' }, true],
    ['bluetooth without id drops all', { transport: 'bluetooth' }, { deviceId: 'AA' }, false],
    ['disabled drops all', { enabled: false }, {}, false],
  ])('%s', async (_name, options, payload, delivered) => {
    const { onTap } = await mount(options);
    tap(payload);
    expect(onTap).toHaveBeenCalledTimes(delivered ? 1 : 0);
  });

  it('does not remember a peak dropped by an earlier check', async () => {
    const { onTap, rerender } = await mount({ enabled: false });
    tap({ peakUs: 9 });
    rerender({ enabled: true });
    tap({ peakUs: 9 });
    expect(onTap).toHaveBeenCalledTimes(1);
  });

  it('names a USB tap by the port and device last heard, with the transport', async () => {
    host.handle('connect_motion_device', { connected: true, portName: '/dev/ttyACM0', deviceName: 'XIAO nRF52840 Sense Plus' });
    const { onTap } = await mount({ transport: 'usb' });
    tap({ peakUs: 3 });
    expect(onTap.mock.calls[0][1]).toMatchObject({
      inputDeviceId: '/dev/ttyACM0', inputDeviceName: 'XIAO nRF52840 Sense Plus', inputTransport: 'usb',
    });
  });
});

describe('useWristTapInput USB connection', () => {
  it('retries every 2 s until connected, then stops', async () => {
    let answers = 0;
    host.handle('connect_motion_device', () => {
      answers += 1;
      return { connected: answers >= 4, portName: answers >= 4 ? 'COM3' : null, deviceName: null };
    });
    const { onStatus } = await mount();
    expect(host.argsOf('connect_motion_device')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(host.argsOf('connect_motion_device')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(host.argsOf('connect_motion_device')).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(4);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(4);
    expect(onStatus).toHaveBeenCalledTimes(4);
  });

  it('retries after a failed call and after a lost sensor, and marks later taps interrupted', async () => {
    host.handle('connect_motion_device', () => {
      throw 'port busy';
    });
    const { onTap, onStatus, rerender } = await mount();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(2);
    host.handle('connect_motion_device', { connected: true, portName: 'COM3', deviceName: 'XIAO' });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(3);
    act(() => host.emit('motion-device-status', { connected: false, portName: 'COM3', deviceName: 'XIAO' }));
    expect(onStatus).toHaveBeenLastCalledWith({ connected: false, portName: 'COM3', deviceName: 'XIAO' });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(4);
    tap({ peakUs: 1 });
    expect(onTap.mock.calls[0][1].inputConnectionInterrupted).toBe(true);
    rerender({ enabled: false });
    rerender({ enabled: true });
    tap({ peakUs: 2 });
    expect(onTap.mock.calls[1][1].inputConnectionInterrupted).toBe(false);
  });

  it('reports each failed attempt in the words the user reads, and tries again at once when asked', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    host.handle('connect_motion_device', () => {
      throw '无法打开腕部设备：Permission denied';
    });
    const onConnectError = vi.fn();
    const { result } = await mount({ onConnectError });
    expect(onConnectError).toHaveBeenCalledTimes(1);
    expect(onConnectError.mock.calls[0][0]).toMatch(/^USB 腕带的接收器打不开/);
    await act(async () => {
      result.current.connectNow();
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(host.argsOf('connect_motion_device')).toHaveLength(2);
    expect(onConnectError).toHaveBeenCalledTimes(2);
    // the pending retry was replaced, not doubled
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(3);
  });

  it('keeps one retry pending however many reports arrive', async () => {
    await mount();
    act(() => {
      host.emit('motion-device-status', { connected: false, portName: null, deviceName: null });
      host.emit('motion-device-status', { connected: false, portName: null, deviceName: null });
    });
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(2);
  });

  it('never manages the USB sensor for the bluetooth transport', async () => {
    const { onStatus } = await mount({ transport: 'bluetooth', deviceId: 'AA' });
    act(() => host.emit('motion-device-status', { connected: false, portName: null, deviceName: null }));
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(0);
    expect(onStatus).not.toHaveBeenCalled();
  });

  it('stops retrying and listening when released', async () => {
    const { unmount } = await mount();
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(1);
    expect(host.listenerCount('motion-tap')).toBe(0);
    expect(host.listenerCount('motion-device-status')).toBe(0);
  });

  it('schedules a retry when it cannot subscribe', async () => {
    host.failListen.add('motion-tap');
    await mount();
    expect(host.argsOf('connect_motion_device')).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.argsOf('connect_motion_device')).toHaveLength(1);
  });
});

describe('useWristTapInput switching on', () => {
  it('stays off with a wireless button bound unless allowed', async () => {
    localStorage.setItem(WIRELESS_BUTTON_KEY, 'Enter');
    const { onTap } = await mount();
    tap({});
    expect(onTap).not.toHaveBeenCalled();
    expect(host.calls).toHaveLength(0);
    const allowed = await mount({ allowWithWirelessButton: true });
    tap({ peakUs: 2 });
    expect(allowed.onTap).toHaveBeenCalledTimes(1);
  });

  it('does nothing outside the desktop shell', async () => {
    removeFakeHost();
    await expect(mount()).resolves.toBeDefined();
  });
});

describe('useWristTapInput host stamps', () => {
  it('times a stamped tap at its host reading however late it arrives', async () => {
    const hostAhead = 3_000_000;
    let page = 20_000.5;
    vi.spyOn(performance, 'now').mockImplementation(() => page);
    host.handle('motion_clock_now', () => page + hostAhead);
    const { onTap, unmount } = await mount();
    expect(host.argsOf('motion_clock_now').length).toBeGreaterThan(0);
    const readAt = page;
    page += 20; // the bridge and a busy page held it back
    tap({ peakUs: 9, latencyMs: 4, hostTimeMs: readAt + hostAhead });
    expect(onTap.mock.calls[0][0]).toBeCloseTo(readAt - 4, 6);
    unmount();
    const asked = host.argsOf('motion_clock_now').length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    expect(host.argsOf('motion_clock_now')).toHaveLength(asked);
  });
});
