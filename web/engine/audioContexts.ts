// Creating audio contexts. A page may lack Web Audio, or refuse a new context;
// callers get null then and decide what to show. While a context is open the
// host listens to what it plays, so its beats are timed as heard.
import { holdOutputOnsets } from './outputOnsets';

/**
 * A level far below hearing (-100 dB) that keeps the output from ever being
 * silent: WebKitGTK stops feeding the sound server while its output is
 * silent, and when the next beat sound begins, the start of it is lost and
 * the context's clock jumps.
 */
export const KEEP_SOUNDING_LEVEL = 1e-5;

function keepSounding(context: AudioContext): void {
  try {
    const source = context.createConstantSource();
    source.offset.value = KEEP_SOUNDING_LEVEL;
    source.connect(context.destination);
    source.start();
  } catch {
    // an engine without constant sources plays the beats as before
  }
}

export function createAudioContext(): AudioContext | null {
  let context: AudioContext;
  try {
    const Ctor = window.AudioContext;
    if (!Ctor) return null;
    context = new Ctor({ latencyHint: 'interactive' });
  } catch {
    return null;
  }
  keepSounding(context);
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
