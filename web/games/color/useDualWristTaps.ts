// Two wrist sensors, one per hand: the game listens to the host's tap events
// itself so that the bound sensor decides the hand.
import { useEffect, useRef } from 'react';
import { dualWristHand, loadDualHandBindings } from '../../engine/dualRhythmDeviceBindings';
import { hostClock } from '../../engine/hostClockSync';
import { MOTION_TAP_EVENT } from '../../engine/motionTypes';
import { PeakDeduplicator } from '../../engine/peakDeduplicator';
import { listen } from '../../host/listen';
import type { ColorHand } from './colorSession';

export interface DualWristTapOptions {
  active: boolean;
  /** The tap's page time, and the sensor's reported latency (ms, null when it gave none). */
  onTap: (hand: ColorHand, pageTime: number, latencyMs: number | null) => void;
  onUnavailable: () => void;
}

export function useDualWristTaps(options: DualWristTapOptions): void {
  const latest = useRef(options);
  latest.current = options;
  const { active } = options;

  useEffect(() => {
    if (!active) return undefined;
    const bindings = loadDualHandBindings();
    const seen = new Map<string, PeakDeduplicator>();
    const releaseClock = hostClock.hold();
    let released = false;
    let unlisten: (() => void) | undefined;
    listen(MOTION_TAP_EVENT, ({ payload }) => {
      if (released || typeof payload !== 'object' || payload === null) return;
      const hand = dualWristHand(bindings, payload.deviceId);
      if (!hand) return;
      const id = payload.deviceId as string;
      const dedup = seen.get(id) ?? new PeakDeduplicator();
      seen.set(id, dedup);
      if (!dedup.accept(payload.peakUs)) return;
      latest.current.onTap(hand, hostClock.tapTime(payload), payload.latencyMs);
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
