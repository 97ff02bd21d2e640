// Creating audio contexts. A page may lack Web Audio, or refuse a new context;
// callers get null then and decide what to show.

export function createAudioContext(): AudioContext | null {
  try {
    const Ctor = window.AudioContext;
    return Ctor ? new Ctor({ latencyHint: 'interactive' }) : null;
  } catch {
    return null;
  }
}

/** Stops sources, ignoring ones that already ended or never started. */
export function stopNodes(nodes: Iterable<AudioScheduledSourceNode>): void {
  for (const node of nodes) {
    try {
      node.stop();
    } catch {
      // already stopped
    }
  }
}
