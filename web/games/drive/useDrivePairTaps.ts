// Two wrist sensors, one per hand: the drive game listens to the host's tap
// events itself so that the sensor's bound hand steers. Inside the desktop
// shell only; a repeated peak of the same sensor is the same tap again.
import { useEffect, useRef } from 'react';
import { dualWristHand, loadDualHandBindings } from '../../engine/dualRhythmDeviceBindings';
import { hostClock } from '../../engine/hostClockSync';
import { MOTION_TAP_EVENT } from '../../engine/motionTypes';
import { listen } from '../../host/listen';
import type { DriveHand, DriveTapMeta } from './driveSession';

export interface DrivePairTapOptions {
  active: boolean;
  onTap: (hand: DriveHand, pageTime: number, meta: DriveTapMeta) => void;
  onUnavailable: () => void;
}

export function useDrivePairTaps(options: DrivePairTapOptions): void {
  const latest = useRef(options);
  latest.current = options;
  const { active } = options;

  useEffect(() => {
    if (!active) return undefined;
    const bindings = loadDualHandBindings();
    const lastPeak = new Map<string, unknown>();
    const releaseClock = hostClock.hold();
    let released = false;
    let unlisten: (() => void) | undefined;
    listen(MOTION_TAP_EVENT, ({ payload }) => {
      if (released || typeof payload !== 'object' || payload === null) return;
      if (typeof payload.deviceId !== 'string' || payload.deviceId === '') return;
      const hand = dualWristHand(bindings, payload.deviceId);
      if (!hand) return;
      if (lastPeak.has(payload.deviceId) && lastPeak.get(payload.deviceId) === payload.peakUs) return;
      lastPeak.set(payload.deviceId, payload.peakUs);
      // The drive game's times carry no audio output offset.
      const pageTime = hostClock.tapTime(payload, { includeAudio: false });
      latest.current.onTap(hand, pageTime, {
        latencyMs: typeof payload.latencyMs === 'number' ? payload.latencyMs : null,
        deviceName: typeof payload.deviceName === 'string' ? payload.deviceName : null,
      });
    }).then(
      (stop) => {
        if (released) stop();
        else unlisten = stop;
      },
      () => {
        if (!released) latest.current.onUnavailable();
      },
    );
    return () => {
      released = true;
      releaseClock();
      unlisten?.();
    };
  }, [active]);
}
