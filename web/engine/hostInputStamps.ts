// The host's word on when each press reached the window, placed on the page
// clock and paired with the page's own input events (see stampPairs.ts).
import { getHost } from '../host/bridge';
import type { InputStamp } from '../host/hostShapes';
import { listen } from '../host/listen';
import { hostClock } from './hostClockSync';
import { hostMessageLag } from './hostLag';
import type { StampKind } from './stampPairs';
import { pageStampPairs } from './tapTime';

export const INPUT_STAMP_EVENT = 'input-stamp';

const KINDS: readonly StampKind[] = ['key', 'pointer'];
let watching = false;

/** Listens for the page's lifetime; outside the desktop shell there is nothing to hear. */
export function watchHostInputStamps(): void {
  if (watching || !getHost()) return;
  watching = true;
  hostClock.hold();
  void listen(INPUT_STAMP_EVENT, (event) => {
    const { hostMs, kind } = event.payload ?? ({} as Partial<InputStamp>);
    if (typeof hostMs !== 'number' || !KINDS.includes(kind as StampKind)) return;
    const moment = hostClock.toPageTime(hostMs);
    if (moment === null) return;
    const now = performance.now();
    hostMessageLag.note(moment, now);
    pageStampPairs.host(kind as StampKind, moment, now);
  });
}
