// Wrist-sensor taps from the host's motion-tap events as page-clock tap times,
// and the USB wrist sensor kept connected while it is absent.
import { useEffect, useRef, useState } from 'react';
import { getHost } from '../host/bridge';
import type { HostEventName } from '../host/hostCommands';
import { invokeOn } from '../host/invoke';
import { listenOn, type HostEventHandler } from '../host/listen';
import { loadWirelessButtonKey } from './keyBindings';
import {
  MOTION_DEVICE_STATUS_EVENT, MOTION_TAP_EVENT, type MotionDeviceStatus, type MotionTap,
} from './motionTypes';
import { deviceErrorText } from './deviceErrors';
import { hostClock } from './hostClockSync';
import { PeakDeduplicator } from './peakDeduplicator';
import { clampLatency, transportMatches, type TapMeta, type Transport } from './wristTap';

export interface WristTapOptions {
  enabled: boolean;
  onTap: (timeMs: number, meta: TapMeta) => void;
  allowWithWirelessButton?: boolean;
  onStatus?: (status: MotionDeviceStatus) => void;
  /** A failed attempt to connect the USB sensor, in the words the user reads (retries go on). */
  onConnectError?: (message: string) => void;
  transport?: Transport;
  deviceId?: string;
  compensateAudio?: boolean;
}

export const USB_RETRY_MS = 2000;
export const CONNECT_MOTION_DEVICE = 'connect_motion_device';

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/** Whether wrist taps reach the page: inside the desktop shell, and (unless allowed) while no wireless button stands in. */
export function wristTapsLive(allowWithWirelessButton = false): boolean {
  return getHost() !== undefined && (allowWithWirelessButton || loadWirelessButtonKey() === null);
}

export interface WristTapControls {
  /** Tries to connect the USB sensor now rather than at the next retry. */
  connectNow: () => void;
}

export function useWristTapInput(options: WristTapOptions): WristTapControls {
  const latest = useRef(options);
  const connectNow = useRef<() => void>(() => undefined);
  latest.current = options;
  const [dedup] = useState(() => new PeakDeduplicator());
  const usbDevice = useRef<{ portName: string | null; deviceName: string | null }>({ portName: null, deviceName: null });
  const interrupted = useRef(false);
  const wasEnabled = useRef(false);
  const { enabled, transport, deviceId } = options;
  const allowWithWirelessButton = options.allowWithWirelessButton ?? false;

  useEffect(() => {
    if (enabled && !wasEnabled.current) {
      dedup.reset();
      interrupted.current = false;
    }
    wasEnabled.current = enabled;
  }, [enabled, dedup]);

  useEffect(() => {
    dedup.reset();
  }, [transport, deviceId, dedup]);

  useEffect(() => {
    const host = getHost();
    if (!host || !wristTapsLive(allowWithWirelessButton)) return undefined;
    const managesUsb = transport !== 'bluetooth';
    const releaseClock = hostClock.hold();
    let released = false;
    let retry: ReturnType<typeof setTimeout> | null = null;
    const unlisteners: Array<() => void> = [];

    const remember = (status: unknown) => {
      if (!isObject(status)) return;
      const name = status.deviceName;
      if (typeof name === 'string' && name !== '') usbDevice.current.deviceName = name;
      usbDevice.current.portName = typeof status.portName === 'string' ? status.portName : null;
    };
    const scheduleRetry = () => {
      if (released || !managesUsb || retry !== null) return;
      retry = setTimeout(() => {
        retry = null;
        attempt();
      }, USB_RETRY_MS);
    };
    const attempt = () => {
      if (released || !managesUsb) return;
      invokeOn(host, CONNECT_MOTION_DEVICE).then(
        (answer) => {
          if (released) return;
          remember(answer);
          latest.current.onStatus?.(answer as MotionDeviceStatus);
          if (!isObject(answer) || answer.connected !== true) scheduleRetry();
        },
        (error: unknown) => {
          if (released) return;
          latest.current.onConnectError?.(deviceErrorText(error));
          scheduleRetry();
        },
      );
    };
    connectNow.current = () => {
      if (retry !== null) clearTimeout(retry);
      retry = null;
      attempt();
    };

    const onTapEvent = ({ payload }: { payload: unknown }) => {
      if (released) return;
      const o = latest.current;
      if (!o.enabled || !isObject(payload)) return;
      const tap = payload as unknown as MotionTap;
      if (!transportMatches(tap, o.transport, o.deviceId)) return;
      if (!dedup.accept(tap.peakUs)) return;
      const latency = clampLatency(tap.latencyMs);
      const time = hostClock.tapTime(tap, { includeAudio: o.compensateAudio !== false });
      const meta: TapMeta = {
        inputSource: 'wrist',
        inputLatencyMs: latency,
        inputDeviceId: tap.deviceId || usbDevice.current.portName,
        inputDeviceName: tap.deviceName || usbDevice.current.deviceName,
        inputConnectionInterrupted: interrupted.current,
      };
      if (o.transport) meta.inputTransport = o.transport;
      o.onTap(time, meta);
    };
    const onStatusEvent = ({ payload }: { payload: unknown }) => {
      if (released || !managesUsb) return;
      latest.current.onStatus?.(payload as MotionDeviceStatus);
      remember(payload);
      if (isObject(payload) && payload.connected === false) {
        if (latest.current.enabled) interrupted.current = true;
        scheduleRetry();
      }
    };

    const subscribe = async <E extends HostEventName>(event: E, handler: HostEventHandler<E>) => {
      const unlisten = await listenOn(host, event, handler);
      if (released) unlisten();
      else unlisteners.push(unlisten);
    };
    void (async () => {
      try {
        await subscribe(MOTION_TAP_EVENT, onTapEvent);
        if (released) return;
        await subscribe(MOTION_DEVICE_STATUS_EVENT, onStatusEvent);
      } catch {
        scheduleRetry();
        return;
      }
      attempt();
    })();

    return () => {
      released = true;
      connectNow.current = () => undefined;
      releaseClock();
      if (retry !== null) clearTimeout(retry);
      for (const unlisten of unlisteners) unlisten();
    };
  }, [allowWithWirelessButton, transport, dedup]);

  return { connectNow: () => connectNow.current() };
}
