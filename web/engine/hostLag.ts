// How late the host's word of each press reaches the page. A page busy
// drawing a heavy scene lets it queue for seconds, together with the input
// events themselves: a press made that long ago may still be on its way, and
// its beat must wait for it.

/** A wait is remembered this long. */
const LAG_SPAN_MS = 3000;
const MAX_SAMPLES = 64;

export class MessageLag {
  private samples: { at: number; lag: number }[] = [];

  /** A message stamped at page time `sentAt` arrived at page time `now`. */
  note(sentAt: number, now: number): void {
    const lag = now - sentAt;
    if (!Number.isFinite(lag)) return;
    this.samples = [...this.samples.filter((s) => s.at >= now - LAG_SPAN_MS), { at: now, lag }].slice(-MAX_SAMPLES);
  }

  /** The longest recent wait (ms), 0 when none was seen lately. */
  recentMs(now: number): number {
    let most = 0;
    for (const s of this.samples) if (s.at >= now - LAG_SPAN_MS) most = Math.max(most, s.lag);
    return most;
  }
}

/** The page's one record of how late the host's messages come. */
export const hostMessageLag = new MessageLag();
