// Pairs the page's input events with the host's moments of the same presses,
// so the lead of the page's stamps over its clock is known exactly: the
// least lead of events handled at once still carries the shortest delivery
// time, a few ms. A host moment still waiting for its event is a press on its
// way: a page busy drawing a heavy scene may take seconds to get to it.

export type StampKind = 'key' | 'pointer';

/** A page stamp leads its press by at least this (ms) ... */
const MIN_LEAD_MS = -5;
/** ... and at most this. */
const MAX_LEAD_MS = 100;
/** Either side waits this long for the other. */
const WAIT_MS = 5000;
const MAX_WAITING = 32;

interface Waiting {
  kind: StampKind;
  /** The page event's stamp, or the host's moment on the page clock. */
  time: number;
  at: number;
}

export class StampPairs {
  private pageEvents: Waiting[] = [];
  private hostMoments: Waiting[] = [];

  /**
   * `learn(lead, at)` is told each pair's lead (page stamp minus the press's
   * page time); `expected()` answers the lead learned so far, or null.
   */
  constructor(
    private readonly learn: (lead: number, at: number) => void,
    private readonly expected: () => number | null,
  ) {}

  /** The page saw an input event of this kind stamped `stamp`, at page time `at`. */
  page(kind: StampKind, stamp: number, at: number): void {
    const match = this.take(this.hostMoments, kind, (m) => stamp - m.time, at);
    if (match) this.learn(stamp - match.time, at);
    else this.pageEvents = wait(this.pageEvents, { kind, time: stamp, at });
  }

  /** The host says a press of this kind happened at page time `moment`; it was told at page time `at`. */
  host(kind: StampKind, moment: number, at: number): void {
    if (!Number.isFinite(moment)) return;
    const match = this.take(this.pageEvents, kind, (e) => e.time - moment, at);
    if (match) this.learn(match.time - moment, at);
    else this.hostMoments = wait(this.hostMoments, { kind, time: moment, at });
  }

  /** The earliest press the host told of whose event the page has not seen yet (page ms), or null. */
  oldestPending(now: number): number | null {
    let oldest: number | null = null;
    for (const m of this.hostMoments) {
      if (m.at >= now - WAIT_MS && (oldest === null || m.time < oldest)) oldest = m.time;
    }
    return oldest;
  }

  /**
   * Removes and answers the waiting entry of the kind whose lead is nearest
   * the lead learned so far, or the least lead before any was learned (a
   * release follows its press by more than the lead).
   */
  private take(list: Waiting[], kind: StampKind, leadOf: (w: Waiting) => number, at: number): Waiting | null {
    const expected = this.expected();
    let best: Waiting | null = null;
    let bestScore = Infinity;
    for (const w of list) {
      const lead = leadOf(w);
      if (w.kind !== kind || w.at < at - WAIT_MS || lead < MIN_LEAD_MS || lead > MAX_LEAD_MS) continue;
      const score = expected === null ? lead : Math.abs(lead - expected);
      if (score < bestScore) {
        best = w;
        bestScore = score;
      }
    }
    if (best) list.splice(list.indexOf(best), 1);
    return best;
  }
}

function wait(list: Waiting[], entry: Waiting): Waiting[] {
  return [...list.filter((w) => w.at >= entry.at - WAIT_MS), entry].slice(-MAX_WAITING);
}
