import type { MotionTap } from './motionTypes';
import { clampLatency, statusMatchesDevice, transportMatches, wristTapTime, type Transport } from './wristTap';

describe('wrist tap rules', () => {
  it.each<[unknown, number]>([[400, 250], [250, 250], [12.5, 12.5], [0, 0], [-30, 0], [null, 0], [NaN, 0], [undefined, 0]])(
    'latency %o is clamped to %d', (latency, clamped) => {
      expect(clampLatency(latency)).toBe(clamped);
    },
  );

  it.each<[string, Transport | undefined, string | undefined, { deviceId?: string }, boolean]>([
    ['any transport takes a USB tap', undefined, undefined, {}, true],
    ['any transport takes a BLE tap', undefined, undefined, { deviceId: 'AA' }, true],
    ['usb takes a tap without id', 'usb', undefined, {}, true],
    ['usb takes a tap with an empty id', 'usb', undefined, { deviceId: '' }, true],
    ['usb drops a BLE tap', 'usb', undefined, { deviceId: 'AA' }, false],
    ['bluetooth without a device id drops all', 'bluetooth', undefined, { deviceId: 'AA' }, false],
    ['bluetooth takes its sensor', 'bluetooth', 'AA', { deviceId: 'AA' }, true],
    ['bluetooth drops another sensor', 'bluetooth', 'AA', { deviceId: 'BB' }, false],
    ['bluetooth drops a USB tap', 'bluetooth', 'AA', {}, false],
  ])('%s', (_name, transport, deviceId, tap, matches) => {
    expect(transportMatches(tap, transport, deviceId)).toBe(matches);
  });

  it.each([
    [{ connected: true, deviceId: 'AA' }, 'AA', true],
    [{ connected: false, deviceId: 'AA' }, 'AA', true],
    [{ connected: true, deviceId: 'BB' }, 'AA', false],
    [{ connected: false }, 'AA', true],
    [{ connected: false, deviceId: null }, 'ZZ', true],
    [{ connected: true }, 'AA', false],
  ])('statusMatchesDevice(%o, %s) is %s', (status, id, matches) => {
    expect(statusMatchesDevice(status, id)).toBe(matches);
  });
});

describe('wristTapTime', () => {
  // A fake mapping: the host clock runs 1,000 ms ahead of the page clock.
  const toPage = (hostMs: number) => hostMs - 1000;
  const noEstimate = () => null;
  it.each<[string, { hostTimeMs?: unknown; latencyMs: number | null }, (h: number) => number | null, number]>([
    ['a stamp delivered 20 ms late is timed at its reading', { hostTimeMs: 11_000, latencyMs: 5 }, toPage, 9_995],
    ['latency is clamped on a stamped tap too', { hostTimeMs: 11_000, latencyMs: 400 }, toPage, 9_750],
    ['without a stamp the arrival counts', { latencyMs: 5 }, toPage, 10_015],
    ['a stamp that is no number counts as none', { hostTimeMs: '11000', latencyMs: null }, toPage, 10_020],
    ['without an estimate the arrival counts', { hostTimeMs: 11_000, latencyMs: 5 }, noEstimate, 10_015],
    ['a mapping after the arrival is held to it', { hostTimeMs: 11_030, latencyMs: 0 }, toPage, 10_020],
    ['a mapping a minute before the arrival is refused', { hostTimeMs: -60_000, latencyMs: 0 }, toPage, 10_020],
  ])('%s', (_name, tap, mapping, time) => {
    expect(wristTapTime(tap as MotionTap, 10_020, mapping)).toBe(time);
  });
});
