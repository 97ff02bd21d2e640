// The page clock (performance.now(), whole ms in WebKitGTK) on CLOCK_MONOTONIC:
// the host's clock command answers CLOCK_MONOTONIC ms, read somewhere between
// the page sending it and the answer arriving, so each round trip bounds the
// offset, and many of them pin it well below a page-clock tick.
import { inPage } from './desktop.js';

const ROUND_TRIPS = 200;
// a page clock in whole ms floors each reading: the instant lies up to 1 ms after it
const PAGE_TICK_MS = 1;

/** The offset monotonic − page (ms), with the half-width of what the round trips leave open. */
export async function pageClockOffset(driver, trips = ROUND_TRIPS) {
  const answer = await inPage(driver, `
    const trips = [];
    for (let i = 0; i < args[0]; i += 1) {
      const sentAt = performance.now();
      const hostMs = await window.__HOST__.invoke('motion_clock_now');
      trips.push([sentAt, hostMs, performance.now()]);
    }
    return trips;`, trips);
  if (!answer.ok) throw new Error(`reading the host's clock: ${answer.error}`);
  let low = -Infinity;
  let high = Infinity;
  for (const [sentAt, hostMs, answeredAt] of answer.value) {
    low = Math.max(low, hostMs - answeredAt - PAGE_TICK_MS);
    high = Math.min(high, hostMs - sentAt);
  }
  if (low > high) throw new Error(`the round trips disagree about the page clock (${low} > ${high})`);
  return { offset: (low + high) / 2, uncertainty: (high - low) / 2 };
}
