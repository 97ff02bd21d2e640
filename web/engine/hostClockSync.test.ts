import { HostClockOffset } from './hostClockOffset';
import {
  FAST_ROUND_TRIP_MS, HOST_CLOCK_REFRESH_MS, HostClockSync, MAX_ROUND_TRIPS_PER_REFRESH, ROUND_TRIPS_PER_REFRESH,
} from './hostClockSync';

const OFFSET = 7_000_000.25;

/** A page clock and a host clock that answers over a bridge taking `bridgeMs` each way (per call, if a list). */
function rig(options: { bridgeMs?: number | number[]; fail?: boolean; available?: boolean } = {}) {
  const clock = { now: 1000.125 };
  const calls: number[] = [];
  const sync = new HostClockSync({
    now: () => clock.now,
    available: () => options.available ?? true,
    invoke: () => {
      calls.push(clock.now);
      if (options.fail) return Promise.reject('unknown command');
      const { bridgeMs = 0.1 } = options;
      const hop = Array.isArray(bridgeMs) ? bridgeMs[calls.length - 1] ?? 0.1 : bridgeMs;
      clock.now += hop;
      const host = clock.now + OFFSET;
      clock.now += hop;
      return Promise.resolve(host);
    },
    estimate: new HostClockOffset(0),
  });
  return { clock, calls, sync };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('HostClockSync', () => {
  it('asks the host a few times at once and again every few seconds while held', async () => {
    const { calls, sync } = rig();
    const release = sync.hold();
    const releaseToo = sync.hold();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(ROUND_TRIPS_PER_REFRESH);
    await vi.advanceTimersByTimeAsync(HOST_CLOCK_REFRESH_MS);
    expect(calls).toHaveLength(2 * ROUND_TRIPS_PER_REFRESH);
    release();
    release();
    await vi.advanceTimersByTimeAsync(HOST_CLOCK_REFRESH_MS);
    expect(calls).toHaveLength(3 * ROUND_TRIPS_PER_REFRESH);
    releaseToo();
    await vi.advanceTimersByTimeAsync(5 * HOST_CLOCK_REFRESH_MS);
    expect(calls).toHaveLength(3 * ROUND_TRIPS_PER_REFRESH);
  });

  it.each<[string, number[], number]>([
    ['stops after a few when one was fast', [30, 0.1, 0.1, 0.1, 0.1], ROUND_TRIPS_PER_REFRESH],
    ['goes on until one is fast', [30, 30, 30, 30, 30, 30, FAST_ROUND_TRIP_MS / 2], 7],
    ['gives up on a bridge that stays slow', Array(40).fill(30), MAX_ROUND_TRIPS_PER_REFRESH],
  ])('a refresh %s', async (_name, bridgeMs, trips) => {
    const { calls, sync } = rig({ bridgeMs });
    await sync.refresh();
    expect(calls).toHaveLength(trips);
  });

  it('asks nothing without a host', async () => {
    const { calls, sync } = rig({ available: false });
    sync.hold();
    await vi.advanceTimersByTimeAsync(5 * HOST_CLOCK_REFRESH_MS);
    expect(calls).toHaveLength(0);
  });

  it.each<[string, number]>([['an idle bridge', 0.1], ['a slow bridge', 15]])(
    'a tap delivered 20 ms late is recorded at its host stamp over %s', async (_name, bridgeMs) => {
      const { clock, sync } = rig({ bridgeMs });
      sync.hold();
      await vi.advanceTimersByTimeAsync(0);
      const readAt = clock.now + 500;
      clock.now = readAt + 20;
      expect(sync.tapTime({ hostTimeMs: readAt + OFFSET, latencyMs: 3 })).toBeCloseTo(readAt - 3, 6);
    },
  );

  it('without an answer from the host a tap keeps its arrival time', async () => {
    const { clock, sync } = rig({ fail: true });
    sync.hold();
    await vi.advanceTimersByTimeAsync(0);
    expect(sync.toPageTime(OFFSET)).toBeNull();
    expect(sync.tapTime({ hostTimeMs: clock.now - 20 + OFFSET, latencyMs: 3 })).toBe(clock.now - 3);
  });
});
