// What a sensor panel says when the host cannot reach a device: in Chinese,
// what is missing and what to do. The host's own words (often the system's
// English) go to the log, where a technician can read them.
import { errorText } from './hostErrors';

const OTHER_INPUTS = '或改用 USB 腕带、键盘或屏幕拍击';

const explanations: ReadonlyArray<[RegExp, string]> = [
  [/^无法读取蓝牙适配器/, `这台电脑的蓝牙用不了：没有找到蓝牙服务或适配器。请打开电脑的蓝牙后点「重新扫描」，${OTHER_INPUTS}。`],
  [/^电脑没有可用的蓝牙适配器/, `电脑没有可用的蓝牙适配器。请插上蓝牙适配器或打开蓝牙后点「重新扫描」，${OTHER_INPUTS}。`],
  [/^无法扫描蓝牙设备/, `蓝牙没能开始扫描。请确认电脑的蓝牙已打开，稍后点「重新扫描」，${OTHER_INPUTS}。`],
  [/^无法读取蓝牙设备/, '蓝牙没能读出附近的设备。请稍后点「重新扫描」；仍不行时请重新打开电脑的蓝牙。'],
  [/^无法(重新)?连接 |^无法读取 .+ 的(连接状态|动作服务)|^无法设置 |^无法接收 /, '腕部传感器没能连上。请确认它已打开、电量充足并靠近电脑，然后再选一次。'],
  [/^无法打开腕部设备|^无法启动腕部设备读取/, 'USB 腕带的接收器打不开。请拔下接收器重新插好，关掉其他可能占用它的程序，再点「连接设备」。'],
];

/** Host text that carries words of the system's (Latin letters) has no place on screen. */
const hasForeignWords = (text: string) => /[a-z]{3,}/i.test(text.replace(/USB|BPM/g, ''));

/** The panel's text for a device command's failure; the host's text is logged when it is replaced. */
export function deviceErrorText(error: unknown): string {
  const raw = errorText(error);
  const known = explanations.find(([pattern]) => pattern.test(raw));
  const shown = known ? known[1] : hasForeignWords(raw) ? '设备没有响应。请检查传感器和接收器后重试。' : raw;
  if (shown !== raw) console.warn(`设备错误：${raw}`);
  return shown;
}
