// While an audio context is open, the host listens to what the sound server
// plays and reports each sound's onset on its monotonic clock; the onsets
// show when the context's sounds are heard (see heardSounds.ts).
import { invoke } from '../host/invoke';
import { listen, type Unlisten } from '../host/listen';
import { renderedAtPage } from './audioClock';
import { activeHeardClock } from './heardSounds';
import { hostClock } from './hostClockSync';

export const START_ONSETS_COMMAND = 'start_output_onsets';
export const STOP_ONSETS_COMMAND = 'stop_output_onsets';
export const ONSET_EVENT = 'output-onset';

/** Hands one onset, already on the page clock, to the context playing beat sounds. */
export function takeOnset(onsetAt: number, threshold?: number, softer = false): void {
  const playing = activeHeardClock();
  if (!playing || !Number.isFinite(onsetAt)) return;
  const { context, clock } = playing;
  clock.onset(onsetAt, {
    renderedAt: (s) => renderedAtPage(context as AudioContext, s) ?? NaN,
    threshold,
    sampleRate: (context as AudioContext).sampleRate,
    softer,
  });
}

let holders = 0;
let stopListening: Promise<Unlisten> | null = null;
let releaseClock: (() => void) | null = null;

/** Listens until the returned release is called (once). Outside the desktop shell nothing is heard. */
export function holdOutputOnsets(): () => void {
  holders += 1;
  if (holders === 1) {
    releaseClock = hostClock.hold();
    stopListening = listen(ONSET_EVENT, (event) => {
      const hostMs = event.payload?.hostMs;
      if (typeof hostMs !== 'number') return;
      const onsetAt = hostClock.toPageTime(hostMs);
      if (onsetAt === null) return;
      const threshold = event.payload?.threshold;
      takeOnset(onsetAt, typeof threshold === 'number' ? threshold : undefined, event.payload?.softer === true);
    });
    invoke(START_ONSETS_COMMAND).catch(() => undefined);
  }
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holders -= 1;
    if (holders > 0) return;
    invoke(STOP_ONSETS_COMMAND).catch(() => undefined);
    void stopListening?.then((unlisten) => unlisten());
    stopListening = null;
    releaseClock?.();
    releaseClock = null;
  };
}
