// The two-hand wrist inputs of the dual, colour and drive games time a tap by
// its host stamp through the page's one host-clock estimate.
import { act, renderHook } from '@testing-library/react';
import { saveDualHandBindings } from '../../engine/dualRhythmDeviceBindings';
import { installFakeHost, removeFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { useDrivePairTaps } from '../drive/useDrivePairTaps';
import { useDualWristTaps } from '../color/useDualWristTaps';
import { useHandSensorTaps } from './useHandSensorTaps';

const HOST_AHEAD = 3_000_000;
let host: FakeHost;
let page: number;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  page = 50_000.25;
  vi.spyOn(performance, 'now').mockImplementation(() => page);
  host.handle('motion_clock_now', () => page + HOST_AHEAD);
  saveDualHandBindings({ left: 'AA', right: 'BB' });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeHost();
  localStorage.clear();
});

type OnTap = (hand: string, time: number) => void;
const hooks: Array<[string, (onTap: OnTap) => void]> = [
  ['two-hand games', (onTap) => useHandSensorTaps((hand, time) => onTap(hand, time))],
  ['colour game', (onTap) => useDualWristTaps({ active: true, onTap, onUnavailable: () => undefined })],
  ['drive game', (onTap) => useDrivePairTaps({ active: true, onTap, onUnavailable: () => undefined })],
];

describe.each(hooks)('wrist taps of the %s', (_name, useHook) => {
  it('a tap delivered 20 ms late is recorded at its host stamp, less its latency', async () => {
    const onTap = vi.fn();
    renderHook(() => useHook(onTap));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    const readAt = page;
    page += 20;
    act(() => host.emit('motion-tap', { peakUs: 1, latencyMs: 6, deviceId: 'BB', hostTimeMs: readAt + HOST_AHEAD }));
    expect(onTap).toHaveBeenCalledTimes(1);
    expect(onTap.mock.calls[0][0]).toBe('right');
    expect(onTap.mock.calls[0][1]).toBeCloseTo(readAt - 6, 6);
  });

  it('a tap without a stamp keeps its arrival time', async () => {
    const onTap = vi.fn();
    renderHook(() => useHook(onTap));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    act(() => host.emit('motion-tap', { peakUs: 2, latencyMs: 6, deviceId: 'AA' }));
    expect(onTap.mock.calls[0][1]).toBeCloseTo(page - 6, 6);
  });
});
