import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { DUAL_HAND_BINDINGS_KEY } from './dualRhythmDeviceBindings';
import { BINDINGS_NOT_SAVED, DualSensorPicker } from './DualSensorPicker';
import { installFakeHost, removeFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { deferred, type Deferred } from '../lib/testing/deferred';
import { breakStorage } from './testing/storage';

const sensor = (id: string, name: string, extra: object = {}) => ({
  id, name, shortId: '', batteryPercent: 80, batteryMillivolts: null, batteryCharging: false, externalPower: false,
  rssi: -50, connected: false, selected: false, ...extra,
});
const A = sensor('AA:AA:AA:AA:00:01', '腕带 A');
const B = sensor('BB:BB:BB:BB:00:02', '腕带 B');

let host: FakeHost;
let selections: Array<Deferred<unknown>>;
let scans: Array<Deferred<unknown>>;

beforeEach(() => {
  host = installFakeHost();
  selections = [];
  scans = [];
  host.handle('select_bluetooth_motion_devices', () => {
    const d = deferred();
    selections.push(d);
    return d.promise;
  });
  host.handle('scan_bluetooth_motion_devices', () => {
    const d = deferred();
    scans.push(d);
    return d.promise;
  });
});
afterEach(() => {
  removeFakeHost();
  localStorage.clear();
  vi.restoreAllMocks();
});

const settle = () => act(async () => {
  for (let i = 0; i < 6; i += 1) await Promise.resolve();
});
const row = (name: string) => screen.getByText(name).closest('li') as HTMLElement;

describe('DualSensorPicker', () => {
  it('shows only its browser-mode box outside the desktop shell', () => {
    removeFakeHost();
    const { container } = render(<DualSensorPicker />);
    expect(container.querySelector('.dual-device-picker.browser-mode')).toHaveTextContent('双设备连接');
  });

  it('runs one selection at a time: the mount run and the post-scan run never overlap', async () => {
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: A.id, right: B.id }));
    render(<DualSensorPicker />);
    await settle();
    expect(host.argsOf('select_bluetooth_motion_devices')).toEqual([{ deviceIds: [A.id, B.id] }]);
    expect(screen.getByText('正在连接两台设备…')).toBeInTheDocument();
    scans[0].resolve([A, B]);
    await settle();
    expect(host.argsOf('select_bluetooth_motion_devices')).toHaveLength(1);
    // the superseded mount run's answer is dropped, then the newer run starts
    selections[0].resolve([{ connected: false, deviceId: A.id }, { connected: false, deviceId: B.id }]);
    await settle();
    expect(host.argsOf('select_bluetooth_motion_devices')).toHaveLength(2);
    expect(screen.getByText('左手 未连接')).toBeInTheDocument();
    selections[1].resolve([{ connected: true, deviceId: A.id }, { connected: true, deviceId: B.id }]);
    await settle();
    expect(screen.getByText('左手 已连接')).toHaveClass('ready');
    expect(screen.getByText('右手 已连接')).toHaveClass('ready');
    expect(screen.getByText('两台设备已分配，进入训练后按左右轨道分别击打。')).toBeInTheDocument();
  });

  it('moves a sensor from one hand to the other without sending a selection', async () => {
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ right: A.id }));
    render(<DualSensorPicker />);
    scans[0].resolve([A, B]);
    await settle();
    fireEvent.click(within(row('腕带 A')).getByText('左手'));
    await settle();
    expect(JSON.parse(localStorage.getItem(DUAL_HAND_BINDINGS_KEY)!)).toEqual({ left: A.id });
    expect(within(row('腕带 A')).getByText('左手')).toHaveClass('selected', 'left');
    expect(host.argsOf('select_bluetooth_motion_devices')).toHaveLength(0);
    expect(screen.getByText('左手 未连接')).toBeInTheDocument();
    expect(screen.getByText('右手 未连接')).toBeInTheDocument();
    expect(screen.getByText('先分别点选左手和右手设备。')).toBeInTheDocument();
  });

  it('sends the pair again after a rescan', async () => {
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: A.id, right: B.id }));
    render(<DualSensorPicker />);
    scans[0].resolve([A, B]);
    await settle();
    selections[0].resolve([]);
    await settle();
    selections[1].resolve([]);
    await settle();
    fireEvent.click(screen.getByText('重新扫描'));
    expect(screen.getByText('扫描中')).toBeDisabled();
    scans[1].resolve([A, B]);
    await settle();
    expect(host.argsOf('select_bluetooth_motion_devices')).toHaveLength(3);
  });

  it('shows a failed selection and empties the statuses', async () => {
    host.handle('select_bluetooth_motion_devices', () => {
      throw '请分别选择左手和右手的两台设备';
    });
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: A.id, right: B.id }));
    render(<DualSensorPicker />);
    await settle();
    expect(screen.getByText('请分别选择左手和右手的两台设备')).toBeInTheDocument();
    expect(screen.getByText('左手 未连接')).toBeInTheDocument();
  });

  it('keeps a status event per sensor and shows its battery', async () => {
    render(<DualSensorPicker />);
    scans[0].resolve([A]);
    await settle();
    act(() => host.emit('bluetooth-motion-status', { connected: true, deviceId: A.id, batteryMillivolts: 3900 }));
    act(() => host.emit('bluetooth-motion-status', { connected: false }));
    expect(row('腕带 A')).toHaveClass('connected');
    expect(row('腕带 A')).toHaveTextContent('编号 0:01 · 信号强 · 58%');
  });

  it('reports an assignment that storage refused instead of throwing', async () => {
    render(<DualSensorPicker />);
    scans[0].resolve([A, B]);
    await settle();
    breakStorage(['setItem']);
    fireEvent.click(within(row('腕带 B')).getByText('右手'));
    expect(screen.getByText(BINDINGS_NOT_SAVED)).toBeInTheDocument();
    expect(within(row('腕带 B')).getByText('右手')).toHaveClass('selected', 'right');
  });

  it('shows the empty-list hint after a scan that found nothing', async () => {
    render(<DualSensorPicker />);
    scans[0].resolve([]);
    await settle();
    expect(screen.getByText('未发现设备，请打开两台传感器后重新扫描。')).toBeInTheDocument();
  });
});
