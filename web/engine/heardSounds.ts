// Which beat sounds each audio context scheduled, and what their onsets
// taught about the delay until they are heard. The context that scheduled a
// beat sound last is the one the host's onsets belong to.
import { HeardLatency } from './heardLatency';

const latencies = new WeakMap<object, HeardLatency>();
let active: WeakRef<object> | null = null;

/** A beat sound of `context` starts at audio time s. */
export function noteBeatSound(context: object, s: number): void {
  let latency = latencies.get(context);
  if (!latency) {
    latency = new HeardLatency();
    latencies.set(context, latency);
  }
  latency.note(s);
  active = new WeakRef(context);
}

/** The context whose beat sounds are playing now, with what it learned. */
export function activeHeardLatency(): { context: object; latency: HeardLatency } | null {
  const context = active?.deref();
  const latency = context && latencies.get(context);
  return context && latency ? { context, latency } : null;
}

/** The heard latency of the context's sound in ms, or null until its onsets were heard. */
export function heardLatencyMs(context: object): number | null {
  return latencies.get(context)?.latencyMs() ?? null;
}
