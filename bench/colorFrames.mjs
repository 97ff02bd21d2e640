// The longest frames of a colour round (毛球节拍) in the real desktop window
// under Xvfb with software rendering, from the press of 开始练习 for 10 s,
// with a Space tap every 1.1 s so verdicts show. Each start is a fresh
// program: a frame that first draws a kind of layer is slow only once a run.
// Frame times are the intervals between WebKit's animation frames; the
// page's state (a cue on the grid, a verdict shown) is read as each ends.
// A frame over half a beat (at most 500 ms) pauses the round.
//
//   TEMPOVIA_BINARY=$PWD/build/tempovia \
//     xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/colorFrames.mjs
import { By, Key } from '../e2e/node_modules/selenium-webdriver/index.js';
import { inPage } from '../e2e/lib/desktop.js';
import { clickButton, resumeStalled, retype } from '../e2e/lib/desktopPage.js';
import { withSoftwareWindow } from './softwareWindow.mjs';

const STARTS = Number(process.env.STARTS ?? 3);
const ROUND_MS = 10_000;
const TAP_EVERY_MS = 1100;
const LONG_MS = 100;
const DRAWN_WITHIN_MS = 500;

/** Records each animation frame's interval and what the grid showed at its end, until `window.__frames.stop()`. */
function startFrameRecorder() {
  const frames = [];
  const started = performance.now();
  let last = null;
  let running = true;
  const step = (t) => {
    if (last !== null) {
      frames.push({
        at: Math.round(last - started),
        ms: t - last,
        cue: document.querySelector('.color-cell.active') !== null,
        verdict: document.querySelector('.color-verdict') !== null,
      });
    }
    last = t;
    if (running) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  window.__frames = { stop: () => { running = false; return frames; } };
  return true;
}

function oneStart() {
  return withSoftwareWindow(async (app) => {
    await clickButton(app, '毛球节拍');
    await clickButton(app, '跟节拍');
    await retype(app.findElement(By.css('.color-settings input[type=number]')), '54');
    await clickButton(app, '开始训练');
    await clickButton(app, '开始练习');
    const recording = await inPage(app, `return (${startFrameRecorder.toString()})();`);
    if (!recording.ok) throw new Error(recording.error);
    const until = Date.now() + ROUND_MS;
    let pauses = 0;
    while (Date.now() < until) {
      if (await resumeStalled(app)) pauses += 1;
      await app.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
      await new Promise((ok) => setTimeout(ok, TAP_EVERY_MS));
    }
    const answer = await inPage(app, 'return window.__frames.stop();');
    if (!answer.ok) throw new Error(answer.error);
    return { frames: answer.value, pauses };
  });
}

const longest = (frames, pick) => Math.max(0, ...frames.filter(pick).map((f) => f.ms));
console.log(`colour round frames in the desktop window, ${ROUND_MS / 1000} s from its start, software rendering`);
for (let i = 1; i <= STARTS; i += 1) {
  const { frames, pauses } = await oneStart();
  // the page holds the first cue (or verdict) a frame or two before it is drawn
  const after = (shown) => {
    const first = frames.find(shown);
    return first ? `${Math.round(longest(frames, (f) => f.at >= first.at && f.at < first.at + DRAWN_WITHIN_MS))} ms` : '-';
  };
  const long = frames.filter((f) => f.ms > LONG_MS).map((f) => `${Math.round(f.ms)} ms at ${f.at}${f.cue ? ' cue' : ''}${f.verdict ? ' verdict' : ''}`);
  console.log(`  start ${i}: ${frames.length} frames, longest ${Math.round(longest(frames, () => true))} ms; longest within ${DRAWN_WITHIN_MS} ms of the first cue ${after((f) => f.cue)}, of the first verdict ${after((f) => f.verdict)}; pauses ${pauses}; over ${LONG_MS} ms: ${long.join(', ') || 'none'}`);
}
