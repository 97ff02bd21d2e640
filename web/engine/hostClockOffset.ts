// The offset between the host's monotonic clock and the page clock, from
// round trips of the host's clock command. The host read its clock somewhere
// between sending and answering, so each round trip bounds the offset; the
// fastest round trips bound it tightest, and the bounds of all kept round
// trips together pin it down to well below the page clock's resolution.

export interface ClockRoundTrip {
  /** Page clock just before the command was sent. */
  sentAt: number;
  /** The host's clock reading in the answer. */
  hostMs: number;
  /** Page clock once the answer arrived. */
  answeredAt: number;
}

export const MAX_KEPT_ROUND_TRIPS = 64;

// A page clock that reads whole milliseconds (WebKitGTK) floors every reading,
// so the true instant lies up to 1 ms after what it says.
const COARSE_RESOLUTION_MS = 1;
const isWholeMs = (t: number) => Math.abs(t - Math.round(t)) < 1e-6;

export class HostClockOffset {
  private readonly trips: ClockRoundTrip[] = [];
  private cached: number | null | undefined;

  /** `resolutionMs` of the page clock; left out, it is read off the round trips. */
  constructor(private readonly resolutionMs?: number) {}

  add(trip: ClockRoundTrip): void {
    const { sentAt, hostMs, answeredAt } = trip;
    if (![sentAt, hostMs, answeredAt].every(Number.isFinite) || answeredAt < sentAt) return;
    this.trips.push({ sentAt, hostMs, answeredAt });
    if (this.trips.length > MAX_KEPT_ROUND_TRIPS) this.trips.shift();
    this.cached = undefined;
  }

  /** Host clock minus page clock in ms; null before the first round trip. */
  offset(): number | null {
    if (this.cached === undefined) this.cached = this.estimate();
    return this.cached;
  }

  /** A host clock reading on the page clock; null without an estimate. */
  toPageTime(hostMs: number): number | null {
    const offset = this.offset();
    return offset === null ? null : hostMs - offset;
  }

  private estimate(): number | null {
    if (this.trips.length === 0) return null;
    const resolution = this.resolutionMs
      ?? (this.trips.every((t) => isWholeMs(t.sentAt) && isWholeMs(t.answeredAt)) ? COARSE_RESOLUTION_MS : 0);
    let low = -Infinity;
    let high = Infinity;
    // Newest first: a round trip that contradicts the newer ones means a
    // clock stepped since, and it and everything older are left out.
    for (let i = this.trips.length - 1; i >= 0; i -= 1) {
      const t = this.trips[i];
      const tripLow = Math.max(low, t.hostMs - t.answeredAt - resolution);
      const tripHigh = Math.min(high, t.hostMs - t.sentAt);
      if (tripLow > tripHigh) break;
      low = tripLow;
      high = tripHigh;
    }
    return (low + high) / 2;
  }
}
