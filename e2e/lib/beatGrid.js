// Where the beats of a running round fall on the page clock, read from the
// sounds the page schedules, and Space presses placed at offsets from them.
import { pressSpaceAt, waitUntilEpoch } from './harness.js';

/**
 * Runs in the page before the round's sounds are scheduled: records the start
 * time and voice of every scheduled sound per audio context and the time
 * stamp of every key press, and offers `__beatGrid.beatAt(k, bpm, leadIn)`. A
 * round's first sound is its first lead-in click (sounds start up to 4 ms
 * early); beat 0 follows `leadIn` lead-in clicks, one beat apart.
 */
export function recordScheduledSounds() {
  if (window.__beatGrid) return;
  const PRE_ROLL_SECONDS = 0.004;
  const RUN_CLOCK_WINDOW_MS = 1500;
  const starts = new Map();
  const nativeStart = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function start(...args) {
    const list = starts.get(this.context) ?? [];
    const when = args[0] ?? 0;
    // WebKit reads a parameter's value before its scheduled automation starts, so the wave's type tells voices apart there.
    list.push({ when, ahead: when - this.context.currentTime, voice: `${this.constructor.name}:${this.type ?? ''}:${this.frequency?.value ?? ''}` });
    starts.set(this.context, list);
    return nativeStart.apply(this, args);
  };
  const finite = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  // Page time (ms) at which audio time s of the context is heard. WebKitGTK
  // answers output stamps from the page's future; those are not used.
  const pageTimeOf = (context, s) => {
    const now = performance.now();
    const stamp = context.getOutputTimestamp?.();
    if (stamp && stamp.performanceTime > 0 && stamp.performanceTime <= now + 1) {
      return stamp.performanceTime + (s - stamp.contextTime) * 1000;
    }
    const heard = context.currentTime - finite(context.baseLatency) - finite(context.outputLatency);
    return now + (s - heard) * 1000;
  };
  const keys = [];
  window.addEventListener('keydown', (e) => {
    if (!e.repeat) keys.push({ code: e.code, at: e.timeStamp > 1e12 ? e.timeStamp - performance.timeOrigin : e.timeStamp });
  }, true);
  let round = null;
  let runClock = null;
  let runZero = null;
  window.__beatGrid = {
    keys,
    /** Forgets the round and the key presses seen so far. */
    forget() {
      round = null;
      runZero = null;
      keys.length = 0;
    },
    /**
     * Takes the beats from a game that keeps its own run time (beat k at run
     * time k beats) and publishes it in a data attribute: each published
     * value places run time 0 on the page clock.
     */
    followRunClock(selector, attribute) {
      runClock?.disconnect();
      // A value is seen when the page has drawn it, a little after the game
      // read its clock; the least late of the last few seconds places it best.
      const recent = [];
      runClock = new MutationObserver(() => {
        const game = document.querySelector(selector);
        // A paused run clock stands still while the page clock goes on: the
        // values seen before the pause place run time 0 too early after it.
        if (game?.dataset.paused === 'true') {
          recent.length = 0;
          return;
        }
        const elapsed = Number(game?.getAttribute(attribute));
        if (!(elapsed > 0)) return;
        const now = performance.now();
        recent.push({ now, zero: now - elapsed });
        while (recent[0].now < now - RUN_CLOCK_WINDOW_MS) recent.shift();
        runZero = Math.min(...recent.map((r) => r.zero));
      });
      runClock.observe(document.body, { subtree: true, attributes: true, attributeFilter: [attribute, 'data-paused'] });
    },
    /**
     * Page time (ms) of beat k of the running round; null before its lead-in
     * is scheduled. The round is the open context with most sounds when first
     * asked, kept until it closes, so effect sounds on other contexts never move it.
     */
    beatAt(k, bpm, leadIn = 3) {
      if (!round || round.context.state === 'closed') {
        round = null;
        let context = null;
        for (const [c, list] of starts) {
          if (c.state !== 'closed' && (!context || list.length > starts.get(context).length)) context = c;
        }
        const timed = context ? starts.get(context).filter((t) => t.when > 0) : [];
        if (timed.length >= Math.max(1, leadIn)) {
          const first = Math.min(...timed.map((t) => t.when));
          const voices = new Set(timed.filter((t) => t.when - first < 0.001).map((t) => t.voice));
          round = { context, first, voices };
        }
      }
      const beatMs = 60000 / bpm;
      let at;
      if (runClock) at = runZero === null ? null : runZero + k * beatMs;
      else at = round ? pageTimeOf(round.context, round.first + PRE_ROLL_SECONDS) + (leadIn + k) * beatMs : null;
      if (at === null || !round) return at;
      // A game that skips a stall moves its later clicks along, and a run
      // time is published a little after it was read: the latest click put
      // in place ahead of time (not one played late) sets where the beats fall.
      // A click is a moment that sounds every voice of the first lead-in click:
      // a two-hand game's off-beat notes share some of its voices, never all.
      const moments = new Map();
      for (const t of starts.get(round.context)) {
        const key = Math.round(t.when * 1e4);
        const moment = moments.get(key) ?? { when: t.when, ahead: t.ahead, voices: new Set() };
        moment.voices.add(t.voice);
        moments.set(key, moment);
      }
      const clicks = [...moments.values()].filter((m) => m.ahead > 0.02 && (runClock || [...round.voices].every((v) => m.voices.has(v))));
      if (clicks.length === 0) return at;
      const latest = pageTimeOf(round.context, Math.max(...clicks.map((t) => t.when)) + PRE_ROLL_SECONDS);
      return latest + Math.round((at - latest) / beatMs) * beatMs;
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
