// One running estimate of the host clock on the page clock, shared by every
// wrist-tap input: refreshed by a few round trips every few seconds while any
// input holds it, so a tap's host stamp can be turned into its page time.
import { getHost } from '../host/bridge';
import { invokeOn } from '../host/invoke';
import { HostClockOffset } from './hostClockOffset';
import type { MotionTap } from './motionTypes';
import type { CompensateOptions } from './tapTime';
import { wristTapTime } from './wristTap';

export const HOST_CLOCK_COMMAND = 'motion_clock_now';
export const HOST_CLOCK_REFRESH_MS = 3000;
export const ROUND_TRIPS_PER_REFRESH = 4;
// A busy page or bridge makes every round trip of a refresh slow, and a slow
// one bounds the offset only loosely: a refresh goes on until one was fast.
export const FAST_ROUND_TRIP_MS = 2;
export const MAX_ROUND_TRIPS_PER_REFRESH = 16;

export interface HostClockSyncOptions {
  /** Calls the host's clock command; undefined when there is no host. */
  invoke: () => Promise<unknown> | undefined;
  now: () => number;
  /** Whether there is a host to ask (outside the desktop shell there is none). */
  available: () => boolean;
  estimate?: HostClockOffset;
}

export class HostClockSync {
  private holders = 0;
  private timer: ReturnType<typeof setInterval> | null = null;
  private running = false;
  readonly estimate: HostClockOffset;

  constructor(private readonly options: HostClockSyncOptions) {
    this.estimate = options.estimate ?? new HostClockOffset();
  }

  /** Keeps the estimate fresh until the returned release is called (once). */
  hold(): () => void {
    if (!this.options.available()) return () => undefined;
    this.holders += 1;
    if (this.holders === 1) {
      void this.refresh();
      this.timer = setInterval(() => void this.refresh(), HOST_CLOCK_REFRESH_MS);
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.holders -= 1;
      if (this.holders === 0 && this.timer !== null) {
        clearInterval(this.timer);
        this.timer = null;
      }
    };
  }

  toPageTime(hostMs: number): number | null {
    return this.estimate.toPageTime(hostMs);
  }

  /** Page time of a wrist tap arriving now (see `wristTapTime`). */
  tapTime(tap: Pick<MotionTap, 'latencyMs' | 'hostTimeMs'>, options: CompensateOptions = {}): number {
    return wristTapTime(tap, this.options.now(), (hostMs) => this.toPageTime(hostMs), options);
  }

  /** A few round trips, one after the other; a failed command ends the batch. */
  async refresh(): Promise<void> {
    if (this.running) return;
    this.running = true;
    try {
      let fastest = Infinity;
      for (let i = 0; i < MAX_ROUND_TRIPS_PER_REFRESH; i += 1) {
        if (i >= ROUND_TRIPS_PER_REFRESH && fastest <= FAST_ROUND_TRIP_MS) return;
        const sentAt = this.options.now();
        const answer = this.options.invoke();
        if (!answer) return;
        const hostMs = await answer;
        const answeredAt = this.options.now();
        if (typeof hostMs !== 'number') return;
        this.estimate.add({ sentAt, hostMs, answeredAt });
        fastest = Math.min(fastest, answeredAt - sentAt);
      }
    } catch {
      // No estimate yet, or an older one: taps fall back on their arrival.
    } finally {
      this.running = false;
    }
  }
}

/** The page's one estimate, over the desktop shell's bridge. */
export const hostClock = new HostClockSync({
  invoke: () => {
    const host = getHost();
    return host && invokeOn(host, HOST_CLOCK_COMMAND);
  },
  now: () => performance.now(),
  available: () => getHost() !== undefined,
});
