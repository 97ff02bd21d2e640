// Creating audio contexts. A page may lack Web Audio, or refuse a new context;
// callers get null then and decide what to show. While a context is open the
// host listens to what it plays, so its beats are timed as heard.
import { holdOutputOnsets } from './outputOnsets';

export function createAudioContext(): AudioContext | null {
  let context: AudioContext;
  try {
    const Ctor = window.AudioContext;
    if (!Ctor) return null;
    context = new Ctor({ latencyHint: 'interactive' });
  } catch {
    return null;
  }
  const release = holdOutputOnsets();
  context.addEventListener?.('statechange', () => {
    if (context.state === 'closed') release();
  });
  return context;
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
