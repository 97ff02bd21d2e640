// Two-hand wrist sensors: scan, assign one sensor per hand, connect the pair.
import { useCallback, useEffect, useRef, useState } from 'react';
import { getHost } from '../host/bridge';
import { invokeOn } from '../host/invoke';
import { listenOn } from '../host/listen';
import type { HostBridge } from '../host/types';
import {
  assignSensor, handOfSensor, loadDualHandBindings, saveDualHandBindings, type DualHandBindings,
} from './dualRhythmDeviceBindings';
import { deviceErrorText } from './deviceErrors';
import { LatestRunQueue } from './latestRunQueue';
import {
  BLUETOOTH_MOTION_STATUS_EVENT, type BluetoothMotionDevice, type BluetoothMotionStatus,
} from './motionTypes';
import { batteryLabel, sensorNumber, signalLabel } from './sensorLabels';
import './DualSensorPicker.css';

export const BINDINGS_NOT_SAVED = '左右手分配未能保存，下次打开需要重新选择。';

export function DualSensorPicker() {
  const host = getHost();
  if (!host) {
    return (
      <section className="dual-device-picker browser-mode">
        <strong>双设备连接</strong>
      </section>
    );
  }
  return <DualSensorPanel host={host} />;
}

function DualSensorPanel({ host }: { host: HostBridge }) {
  const [devices, setDevices] = useState<BluetoothMotionDevice[]>([]);
  const [bindings, setBindings] = useState<DualHandBindings>(loadDualHandBindings);
  const [statuses, setStatuses] = useState<BluetoothMotionStatus[]>([]);
  const [scanning, setScanning] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState('');
  const [saveError, setSaveError] = useState('');
  const [completedScans, setCompletedScans] = useState(0);
  const mounted = useRef(true);

  const [queue] = useState(
    () =>
      new LatestRunQueue<DualHandBindings>(async ({ left, right }, isCurrent) => {
        if (!left || !right || left === right) {
          if (isCurrent()) {
            setStatuses([]);
            setConnecting(false);
          }
          return;
        }
        try {
          const answer = await invokeOn(host, 'select_bluetooth_motion_devices', { deviceIds: [left, right] });
          if (isCurrent()) setStatuses(Array.isArray(answer) ? (answer as BluetoothMotionStatus[]) : []);
        } catch (e) {
          if (isCurrent()) {
            setStatuses([]);
            setError(deviceErrorText(e));
          }
        } finally {
          if (isCurrent()) setConnecting(false);
        }
      }),
  );

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      queue.dispose();
    };
  }, [queue]);

  const scan = useCallback(async () => {
    setScanning(true);
    setError('');
    try {
      const list = await invokeOn(host, 'scan_bluetooth_motion_devices');
      if (!mounted.current) return;
      setDevices(Array.isArray(list) ? (list as BluetoothMotionDevice[]) : []);
      setCompletedScans((n) => n + 1);
    } catch (e) {
      if (mounted.current) setError(deviceErrorText(e));
    } finally {
      if (mounted.current) setScanning(false);
    }
  }, [host]);

  useEffect(() => {
    let released = false;
    let unlisten: (() => void) | undefined;
    listenOn(host, BLUETOOTH_MOTION_STATUS_EVENT, ({ payload }) => {
      if (!payload || !payload.deviceId) return;
      setStatuses((list) => {
        const index = list.findIndex((s) => s.deviceId === payload.deviceId);
        return index < 0 ? [...list, payload] : list.map((s, i) => (i === index ? payload : s));
      });
      setDevices((list) =>
        list.map((d) =>
          d.id === payload.deviceId
            ? {
              ...d,
              connected: payload.connected,
              batteryPercent: payload.batteryPercent,
              batteryMillivolts: payload.batteryMillivolts,
              batteryCharging: payload.batteryCharging,
              externalPower: payload.externalPower,
            }
            : d,
        ),
      );
    }).then(
      (stop) => {
        if (released) stop();
        else unlisten = stop;
      },
      () => undefined,
    );
    void scan();
    return () => {
      released = true;
      unlisten?.();
    };
  }, [host, scan]);

  // A new connection run at mount, after every change of the assignment and after every scan.
  useEffect(() => {
    const { left, right } = bindings;
    if (left && right && left !== right) {
      setConnecting(true);
      setError('');
    }
    queue.request(bindings);
  }, [bindings, completedScans, queue]);

  const assign = (hand: 'left' | 'right', id: string) => {
    const next = assignSensor(bindings, hand, id);
    setSaveError(saveDualHandBindings(next) ? '' : BINDINGS_NOT_SAVED);
    setBindings(next);
  };

  const handConnected = (id: string | undefined) => Boolean(id && statuses.some((s) => s.deviceId === id && s.connected));
  const leftReady = handConnected(bindings.left);
  const rightReady = handConnected(bindings.right);
  const bothAssigned = Boolean(bindings.left && bindings.right);

  return (
    <section className="dual-device-picker" aria-label="双手腕部传感器连接">
      <header className="ddp-header">
        <strong>连接左右手设备</strong>
        <button type="button" className="cv-button" onClick={() => void scan()} disabled={scanning || connecting}>
          {scanning ? '扫描中' : '重新扫描'}
        </button>
      </header>
      <div className="ddp-chips">
        <span className={`ddp-chip${leftReady ? ' ready' : ''}`}>左手 {leftReady ? '已连接' : '未连接'}</span>
        <span className={`ddp-chip${rightReady ? ' ready' : ''}`}>右手 {rightReady ? '已连接' : '未连接'}</span>
      </div>
      {error && <p className="ddp-error">{error}</p>}
      {saveError && <p className="ddp-error">{saveError}</p>}
      {devices.length === 0 && !scanning && !error && <p className="ddp-empty">未发现设备，请打开两台传感器后重新扫描。</p>}
      <ul className="ddp-list">
        {devices.map((device) => {
          const status = statuses.find((s) => s.deviceId === device.id);
          const hand = handOfSensor(bindings, device.id);
          return (
            <li key={device.id} className={`ddp-row${status?.connected ? ' connected' : ''}`}>
              <div className="ddp-text">
                <strong>{device.name}</strong>
                <small>
                  编号 {sensorNumber(device)} · {signalLabel(device.rssi)} · {batteryLabel(status ?? device)}
                </small>
              </div>
              <div className="ddp-hands">
                <button type="button" className={`cv-button${hand === 'left' ? ' selected left' : ''}`} onClick={() => assign('left', device.id)}>
                  左手
                </button>
                <button type="button" className={`cv-button${hand === 'right' ? ' selected right' : ''}`} onClick={() => assign('right', device.id)}>
                  右手
                </button>
              </div>
            </li>
          );
        })}
      </ul>
      <footer className="ddp-footer">
        {connecting
          ? '正在连接两台设备…'
          : bothAssigned
            ? '两台设备已分配，进入训练后按左右轨道分别击打。'
            : '先分别点选左手和右手设备。'}
      </footer>
    </section>
  );
}
