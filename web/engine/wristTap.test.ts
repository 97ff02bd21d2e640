import { clampLatency, statusMatchesDevice, transportMatches, type Transport } from './wristTap';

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
