// Single wrist-sensor drop-down: scan, connect one sensor, remember it and
// reconnect it by itself after a loss (at most four attempts in a row).
import { useCallback, useEffect, useRef, useState } from 'react';
import { getHost } from '../host/bridge';
import { invokeOn } from '../host/invoke';
import { listenOn } from '../host/listen';
import { handOfSensor, loadDualHandBindings } from './dualRhythmDeviceBindings';
import { deviceErrorText } from './deviceErrors';
import { readStored, removeStored, writeStored } from './localStore';
import {
  BLUETOOTH_MOTION_STATUS_EVENT, type BluetoothMotionDevice, type BluetoothMotionStatus, type SensorBattery,
} from './motionTypes';
import { batteryLabel, sensorNumber, signalLabel } from './sensorLabels';
import './BleWristPicker.css';

export const SELECTED_DEVICE_KEY = 'cv-rhythm-selected-device';
export const DESKTOP_ONLY_MESSAGE = '请在桌面版训练软件中连接设备';
export const RECONNECT_AFTER_LOSS_MS = 1200;
export const RECONNECT_RETRY_MS = 2500;
export const MAX_RECONNECT_ATTEMPTS = 4;

const NOT_CONNECTED: BluetoothMotionStatus = { connected: false };

const batteryOf = (s: SensorBattery): SensorBattery => ({
  batteryPercent: s.batteryPercent,
  batteryMillivolts: s.batteryMillivolts,
  batteryCharging: s.batteryCharging,
  externalPower: s.externalPower,
});

export function BleWristPicker() {
  const host = getHost();
  const [open, setOpen] = useState(false);
  const [devices, setDevices] = useState<BluetoothMotionDevice[]>([]);
  const [status, setStatus] = useState<BluetoothMotionStatus>(NOT_CONNECTED);
  const [scanning, setScanning] = useState(false);
  const [busy, setBusy] = useState('');
  const [error, setError] = useState('');
  const root = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);
  const disconnecting = useRef(false);
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  const attemptRunning = useRef(false);
  const failures = useRef(0);
  const [handBindings] = useState(loadDualHandBindings);

  const scan = useCallback(async (): Promise<BluetoothMotionDevice[]> => {
    if (!host) {
      setError(DESKTOP_ONLY_MESSAGE);
      return [];
    }
    setScanning(true);
    setError('');
    try {
      const answer = await invokeOn(host, 'scan_bluetooth_motion_devices');
      const list = Array.isArray(answer) ? (answer as BluetoothMotionDevice[]) : [];
      if (mounted.current) setDevices(list);
      return list;
    } catch (e) {
      if (mounted.current) setError(deviceErrorText(e));
      return [];
    } finally {
      if (mounted.current) setScanning(false);
    }
  }, [host]);

  const select = useCallback(async (id: string): Promise<boolean> => {
    if (!host) return false;
    setBusy(id);
    setError('');
    try {
      const answer = await invokeOn(host, 'select_bluetooth_motion_device', { deviceId: id });
      writeStored(SELECTED_DEVICE_KEY, id);
      if (mounted.current) {
        setStatus(answer);
        setDevices((list) =>
          list.map((d) => (d.id === id ? { ...d, selected: true, connected: true, ...batteryOf(answer ?? {}) } : { ...d, selected: false })),
        );
        setOpen(false);
      }
      return true;
    } catch (e) {
      if (mounted.current) setError(deviceErrorText(e));
      return false;
    } finally {
      if (mounted.current) setBusy('');
    }
  }, [host]);

  const scheduleReconnect = useRef<(delay: number) => void>(() => undefined);

  const attempt = useCallback(async () => {
    if (!mounted.current || attemptRunning.current || disconnecting.current) return;
    const remembered = readStored(SELECTED_DEVICE_KEY);
    if (!remembered) return;
    attemptRunning.current = true;
    const list = await scan();
    const target = list.find((d) => d.id === remembered) ?? (list.length === 1 ? list[0] : undefined);
    const ok = target !== undefined && mounted.current ? await select(target.id) : false;
    attemptRunning.current = false;
    if (ok) {
      failures.current = 0;
      return;
    }
    failures.current += 1;
    if (failures.current < MAX_RECONNECT_ATTEMPTS) scheduleReconnect.current(RECONNECT_RETRY_MS);
  }, [scan, select]);

  useEffect(() => {
    scheduleReconnect.current = (delay: number) => {
      if (!mounted.current || attemptRunning.current || pending.current !== null || disconnecting.current) return;
      if (!readStored(SELECTED_DEVICE_KEY)) return;
      pending.current = setTimeout(() => {
        pending.current = null;
        void attempt();
      }, delay);
    };
  }, [attempt]);

  useEffect(() => {
    mounted.current = true;
    if (!host) return () => {
      mounted.current = false;
    };
    let unlisten: (() => void) | undefined;
    const cancelPending = () => {
      if (pending.current !== null) clearTimeout(pending.current);
      pending.current = null;
    };
    listenOn(host, BLUETOOTH_MOTION_STATUS_EVENT, ({ payload }) => {
      if (!mounted.current || !payload) return;
      setStatus(payload);
      if (payload.connected) {
        cancelPending();
        failures.current = 0;
        setError('');
      } else {
        if (payload.message) setError(payload.message);
        scheduleReconnect.current(RECONNECT_AFTER_LOSS_MS);
      }
      setDevices((list) =>
        list.map((d) =>
          payload.connected && d.id === payload.deviceId
            ? { ...d, selected: true, ...batteryOf(payload) }
            : { ...d, selected: false },
        ),
      );
    }).then(
      (stop) => {
        if (mounted.current) unlisten = stop;
        else stop();
      },
      () => undefined,
    )
    .then(() => invokeOn(host, 'bluetooth_motion_status'))
    .then(
      (answer) => answer as BluetoothMotionStatus,
      () => NOT_CONNECTED,
    )
    .then((answer) => {
      if (!mounted.current) return;
      const current = answer && typeof answer === 'object' ? answer : NOT_CONNECTED;
      setStatus(current);
      if (!current.connected) scheduleReconnect.current(0);
    });
    return () => {
      mounted.current = false;
      cancelPending();
      unlisten?.();
    };
  }, [host]);

  useEffect(() => {
    if (!open) return undefined;
    const onPointer = (e: MouseEvent) => {
      if (root.current && e.target instanceof Node && !root.current.contains(e.target)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const disconnect = async () => {
    if (!host) return;
    disconnecting.current = true;
    setBusy(status.deviceId || 'disconnect');
    setError('');
    try {
      const answer = await invokeOn(host, 'disconnect_bluetooth_motion_devices');
      removeStored(SELECTED_DEVICE_KEY);
      if (mounted.current) {
        setStatus(answer ?? NOT_CONNECTED);
        setDevices((list) => list.map((d) => ({ ...d, selected: false })));
      }
    } catch (e) {
      if (mounted.current) setError(deviceErrorText(e));
    } finally {
      if (mounted.current) setBusy('');
      disconnecting.current = false;
    }
  };

  const toggle = () => {
    const next = !open;
    setOpen(next);
    if (next) void scan();
  };

  const connected = status.connected;
  const rowState = (d: BluetoothMotionDevice) => {
    if (busy === d.id) return '正在连接';
    if (d.selected) return '当前使用';
    if (d.connected) return '可选择';
    return '点击连接';
  };
  const handPrefix = (id: string) => {
    const hand = handOfSensor(handBindings, id);
    return hand === 'left' ? '左手 · ' : hand === 'right' ? '右手 · ' : '';
  };

  return (
    <div className="ble-wrist-picker" ref={root}>
      <button
        type="button"
        className={`rhythm-device-trigger${connected ? ' connected' : ''}`}
        aria-expanded={open}
        onClick={toggle}
      >
        <span className="bwp-dot" aria-hidden="true" />
        <span className="bwp-trigger-text">
          <strong>{connected ? status.deviceName || '腕部传感器' : '连接腕部设备'}</strong>
          <small>{connected ? `已连接 · ${batteryLabel(status)}` : '蓝牙动作输入'}</small>
        </span>
        <span className="bwp-chevron" aria-hidden="true">⌄</span>
      </button>
      {open && (
        <div className="bwp-menu" role="menu" aria-label="腕部传感器列表">
          <div className="bwp-menu-head">
            <span>
              <strong>腕部传感器</strong>
              <small>每次训练使用 1 台设备</small>
            </span>
            <button type="button" className="cv-button" title="重新扫描" aria-label="重新扫描" disabled={scanning} onClick={() => void scan()}>
              ↻
            </button>
          </div>
          {error && <p className="bwp-error">{error}</p>}
          {scanning && (
            <p className="bwp-note">
              正在扫描附近设备…
              <br />
              首次使用请在系统提示中点「允许」
            </p>
          )}
          {!scanning && devices.length === 0 && !error && <p className="bwp-note">没有发现设备，请确认设备开关已打开。</p>}
          {!scanning && devices.length > 0 && (
            <div className="bwp-list">
              {devices.map((d) => (
                <button
                  key={d.id}
                  type="button"
                  role="menuitem"
                  className={`bwp-row${d.selected ? ' selected' : ''}`}
                  disabled={busy !== ''}
                  onClick={() => void select(d.id)}
                >
                  <span className="bwp-row-text">
                    <strong>
                      {handPrefix(d.id)}
                      {d.name}
                    </strong>
                    <small>
                      编号 {sensorNumber(d)} · {signalLabel(d.rssi)}
                    </small>
                  </span>
                  <span className="bwp-row-side">
                    <strong>{batteryLabel(d)}</strong>
                    <small>{rowState(d)}</small>
                  </span>
                </button>
              ))}
            </div>
          )}
          {connected && (
            <div className="bwp-footer">
              <button type="button" className="cv-button" disabled={busy !== ''} onClick={() => void disconnect()}>
                断开当前设备
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
