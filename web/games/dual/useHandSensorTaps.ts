// Two wrist sensors, one per hand, for the two-hand games: the game hears the
// host's tap events itself and the bound sensor decides the hand. Only inside
// the desktop shell, and not while a wireless button stands in for the sensors.
import { useEffect, useRef } from 'react';
import { loadDualHandBindings, type DualHandBindings } from '../../engine/dualRhythmDeviceBindings';
import { loadWirelessButtonKey, type Hand } from '../../engine/keyBindings';
import { hostClock } from '../../engine/hostClockSync';
import { MOTION_TAP_EVENT, type MotionTap } from '../../engine/motionTypes';
import { isDesktopShell } from '../../host/bridge';
import { listen } from '../../host/listen';

/** The hand of a sensor; nothing for a tap without sensor id (the USB sensor) or an unbound sensor. */
export function sensorHand(bindings: DualHandBindings, deviceId: unknown): Hand | undefined {
  if (typeof deviceId !== 'string' || deviceId === '') return undefined;
  if (deviceId === bindings.left) return 'left';
  if (deviceId === bindings.right) return 'right';
  return undefined;
}

/** Whether the game hears the sensors at all: inside the desktop shell, while no wireless button stands in. */
export function handSensorTapsLive(): boolean {
  return isDesktopShell() && loadWirelessButtonKey() === null;
}

export function useHandSensorTaps(onTap: (hand: Hand, time: number, tap: MotionTap) => void): void {
  const latest = useRef(onTap);
  latest.current = onTap;

  useEffect(() => {
    if (!handSensorTapsLive()) return undefined;
    const bindings = loadDualHandBindings();
    const releaseClock = hostClock.hold();
    let released = false;
    let unlisten: (() => void) | undefined;
    listen(MOTION_TAP_EVENT, ({ payload }) => {
      if (released || typeof payload !== 'object' || payload === null) return;
      const hand = sensorHand(bindings, payload.deviceId);
      if (hand) latest.current(hand, hostClock.tapTime(payload), payload);
    }).then(
      (stop) => {
        if (released) stop();
        else unlisten = stop;
      },
      () => undefined,
    );
    return () => {
      released = true;
      releaseClock();
      unlisten?.();
    };
  }, []);
}
