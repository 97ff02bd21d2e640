import { act, fireEvent, render, screen } from '@testing-library/react';
import { BleWristPicker, DESKTOP_ONLY_MESSAGE, SELECTED_DEVICE_KEY } from './BleWristPicker';
import { installFakeHost, removeFakeHost, type FakeHost } from '../host/testing/fakeHost';

const sensor = (id: string, name: string) => ({
  id, name, shortId: id.slice(0, 2), batteryPercent: 70, batteryMillivolts: null, batteryCharging: false,
  externalPower: false, rssi: -70, connected: false, selected: false,
});
const A = sensor('A1', '腕带 A');
const B = sensor('B2', '腕带 B');

let host: FakeHost;
let inRange: Array<ReturnType<typeof sensor>>;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  inRange = [];
  host
    .handle('bluetooth_motion_status', { connected: false, deviceId: null, deviceName: null })
    .handle('scan_bluetooth_motion_devices', () => inRange)
    .handle('select_bluetooth_motion_device', ({ deviceId }: { deviceId: string }) => {
      if (!inRange.some((s) => s.id === deviceId)) throw '未找到所选设备';
      return { connected: true, deviceId, deviceName: deviceId === A.id ? A.name : B.name, batteryPercent: 66 };
    })
    .handle('disconnect_bluetooth_motion_devices', () => {
      host.emit('bluetooth-motion-status', { connected: false });
      return { connected: false };
    });
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
  localStorage.clear();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const scans = () => host.argsOf('scan_bluetooth_motion_devices').length;

describe('BleWristPicker reconnection', () => {
  it('tries a remembered sensor that is off at once and then three more times, 2.5 s apart', async () => {
    localStorage.setItem(SELECTED_DEVICE_KEY, A.id);
    // with two other sensors in range and the remembered one missing, nothing is selected
    inRange = [B, sensor('C3', '腕带 C')];
    render(<BleWristPicker />);
    await advance(0);
    expect(scans()).toBe(1);
    expect(host.argsOf('select_bluetooth_motion_device')).toHaveLength(0);
    await advance(2499);
    expect(scans()).toBe(1);
    await advance(1);
    expect(scans()).toBe(2);
    await advance(5000);
    expect(scans()).toBe(4);
    await advance(20_000);
    expect(scans()).toBe(4);
    // a new loss allows one more attempt
    act(() => host.emit('bluetooth-motion-status', { connected: false }));
    await advance(1199);
    expect(scans()).toBe(4);
    await advance(1);
    expect(scans()).toBe(5);
    await advance(10_000);
    expect(scans()).toBe(5);
  });

  it('takes the only sensor found when the remembered one is missing, and remembers it', async () => {
    localStorage.setItem(SELECTED_DEVICE_KEY, A.id);
    inRange = [B];
    render(<BleWristPicker />);
    await advance(0);
    expect(host.argsOf('select_bluetooth_motion_device')).toEqual([{ deviceId: B.id }]);
    expect(localStorage.getItem(SELECTED_DEVICE_KEY)).toBe(B.id);
    expect(screen.getByRole('button', { expanded: false })).toHaveTextContent('腕带 B');
    expect(screen.getByRole('button', { expanded: false })).toHaveTextContent('已连接 · 66%');
  });

  it('does not reconnect after the user disconnects, and forgets the sensor', async () => {
    localStorage.setItem(SELECTED_DEVICE_KEY, A.id);
    inRange = [A];
    render(<BleWristPicker />);
    await advance(0);
    expect(screen.getByRole('button', { expanded: false })).toHaveClass('connected');
    fireEvent.click(screen.getByRole('button', { expanded: false }));
    await advance(0);
    fireEvent.click(screen.getByText('断开当前设备'));
    await advance(10_000);
    expect(localStorage.getItem(SELECTED_DEVICE_KEY)).toBeNull();
    expect(scans()).toBe(2);
    expect(screen.getByText('连接腕部设备')).toBeInTheDocument();
  });

  it('shows the message of a disconnected status and stops retrying on a connected one', async () => {
    localStorage.setItem(SELECTED_DEVICE_KEY, A.id);
    render(<BleWristPicker />);
    await advance(0);
    fireEvent.click(screen.getByRole('button', { expanded: false }));
    act(() => host.emit('bluetooth-motion-status', { connected: false, message: '已选设备当前不可用' }));
    expect(screen.getByText('已选设备当前不可用')).toBeInTheDocument();
    act(() => host.emit('bluetooth-motion-status', { connected: true, deviceId: A.id, deviceName: '腕带 A' }));
    const before = scans();
    await advance(20_000);
    expect(scans()).toBe(before);
  });
});

describe('BleWristPicker menu', () => {
  it('lists sensors with their states and connects a pressed row', async () => {
    inRange = [A, B];
    render(<BleWristPicker />);
    await advance(0);
    fireEvent.click(screen.getByText('连接腕部设备'));
    await advance(0);
    expect(screen.getByRole('menu', { name: '腕部传感器列表' })).toHaveTextContent('编号 A1 · 信号中等');
    expect(screen.getAllByText('点击连接')).toHaveLength(2);
    fireEvent.click(screen.getByText('腕带 B'));
    await advance(0);
    expect(host.argsOf('select_bluetooth_motion_device')).toEqual([{ deviceId: B.id }]);
    expect(localStorage.getItem(SELECTED_DEVICE_KEY)).toBe(B.id);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('closes on Escape and on a press outside', async () => {
    render(<BleWristPicker />);
    await advance(0);
    fireEvent.click(screen.getByText('连接腕部设备'));
    await advance(0);
    expect(screen.getByText('没有发现设备，请确认设备开关已打开。')).toBeInTheDocument();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(screen.getByText('连接腕部设备'));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('asks for the desktop program outside the shell', async () => {
    removeFakeHost();
    render(<BleWristPicker />);
    fireEvent.click(screen.getByText('连接腕部设备'));
    await advance(0);
    expect(screen.getByText(DESKTOP_ONLY_MESSAGE)).toBeInTheDocument();
  });
});
