// The runner's failure and interruption messages.
export const runnerMessages = {
  connectWristFirst: '请先连接腕部传感器。',
  bluetoothNotConnected: '蓝牙腕带尚未连接，请先选择一台设备。',
  usbNotConnected: 'USB 腕带尚未连接，请检查接收器与设备。',
  wristLostWhilePreparing: '准备期间腕带连接已中断，请重新连接后再开始。',
  soundNotReady: '声音尚未就绪，请检查音频输出后重试。',
  startFailed: '评估未能启动，请重试。',
  audioInterrupted: '音频输出中断，请检查声音设备后再测。',
  frameStalled: '评估画面长时间中断，请重新完成评估。',
  clockStalled: '节拍时钟停住了，本次评估已中断，请重新开始。',
  userEnded: '已主动结束本次评估。',
  pageHidden: '评估期间切换到后台，本次记录已中断。',
  windowBlurred: '评估窗口失去焦点，本次记录已中断。',
  bluetoothLost: '本轮蓝牙腕带连接中断，请重新连接后再测。',
  usbLost: 'USB 腕部传感器连接中断，请重新连接后再测。',
  usbMissing: '没有找到 USB 腕带：请把接收器插到电脑的 USB 口并打开腕带，程序会自动连上；也可以改用蓝牙腕带、键盘或屏幕拍击。',
} as const;
