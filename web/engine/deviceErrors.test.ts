import { deviceErrorText } from './deviceErrors';

describe('deviceErrorText', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each<[string, string, RegExp]>([
    ['no Bluetooth stack', '无法读取蓝牙适配器：Could not connect: No such file or directory', /^这台电脑的蓝牙用不了.*请打开电脑的蓝牙/],
    ['no adapter', '电脑没有可用的蓝牙适配器', /^电脑没有可用的蓝牙适配器。请插上蓝牙适配器/],
    ['a sensor that would not connect', '无法连接 CV-01：le-connection-abort-by-local；首次尝试：timeout', /^腕部传感器没能连上/],
    ['a USB receiver that would not open', '无法打开腕部设备：Permission denied', /^USB 腕带的接收器打不开/],
    ['an unknown English failure', 'device not found', /^设备没有响应/],
  ])('%s: says in Chinese what is missing and what to do, and logs the host text', (_name, raw, shown) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const text = deviceErrorText(new Error(raw));
    expect(text).toMatch(shown);
    expect(text.replace(/USB/g, '')).not.toMatch(/[A-Za-z]{3,}/);
    expect(warn).toHaveBeenCalledWith(`设备错误：${raw}`);
  });

  it('shows a host message that already speaks to the user unchanged', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(deviceErrorText('没有找到这台腕部传感器，请确认开关已打开')).toBe('没有找到这台腕部传感器，请确认开关已打开');
    expect(warn).not.toHaveBeenCalled();
  });
});
