// Where the beats of a running round fall on the page clock, read from the
// sounds the page schedules, and Space presses placed at offsets from them.
import { pressSpaceAt, waitUntilEpoch } from './harness.js';

/**
 * Runs in the page before its own scripts: records the start time of every
 * scheduled sound per audio context and offers `__beatGrid.beatAt(k, bpm)`.
 * A round's first sound is its first lead-in click (sounds start 4 ms early);
 * beat 0 follows three lead-in clicks.
 */
function recordScheduledSounds() {
  const PRE_ROLL_SECONDS = 0.004;
  const LEAD_IN_CLICKS = 3;
  const starts = new Map();
  const nativeStart = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function start(...args) {
    const list = starts.get(this.context) ?? [];
    list.push(args[0] ?? 0);
    starts.set(this.context, list);
    return nativeStart.apply(this, args);
  };
  window.__beatGrid = {
    /** Page time (ms) of beat k of the running round (the open context with most sounds); null before its lead-in. */
    beatAt(k, bpm) {
      let context = null;
      for (const [c, list] of starts) {
        if (c.state !== 'closed' && (!context || list.length > starts.get(context).length)) context = c;
      }
      if (!context || starts.get(context).length <= LEAD_IN_CLICKS) return null;
      const beatZero = Math.min(...starts.get(context)) + PRE_ROLL_SECONDS + (LEAD_IN_CLICKS * 60) / bpm;
      const stamp = context.getOutputTimestamp();
      return stamp.performanceTime + (beatZero - stamp.contextTime) * 1000 + (k * 60000) / bpm;
    },
  };
}

export async function installBeatGrid(context) {
  await context.addInitScript(recordScheduledSounds);
}

/**
 * Waits for the round's lead-in, then presses Space at taps[k] ms from beat k
 * (null leaves beat k). Answers the page times of the presses.
 */
export async function pressAtOffsets(page, cdp, bpm, taps, during = async () => undefined) {
  await page.waitForFunction((b) => window.__beatGrid.beatAt(0, b) !== null, bpm, { timeout: 15000 });
  const origin = await page.evaluate(() => performance.timeOrigin);
  const pressed = [];
  const beatEpoch = (k) => page.evaluate(([n, b]) => performance.timeOrigin + window.__beatGrid.beatAt(n, b), [k, bpm]);
  for (let k = 0; k < taps.length; k += 1) {
    if (taps[k] === null) continue;
    // the audio clock's mapping to the page clock is read again shortly before each press
    await waitUntilEpoch((await beatEpoch(k)) + taps[k] - 150);
    const at = (await beatEpoch(k)) + taps[k];
    await waitUntilEpoch(at);
    await pressSpaceAt(cdp, at);
    pressed.push(at - origin);
    await during(page, k);
  }
  return pressed;
}
