// Frames of the 3-D game scenes in the real desktop window under Xvfb with
// software rendering (a machine without a graphics card): frames per second
// and the share of frames over 50 ms during 20 s of a football, a basketball,
// a drum and a cannon round, with a Space tap every 1.1 s so shots fly. Two
// baselines are measured the same way in the same run: the idle home page, and
// the floor of the window itself, a WebGL canvas over the whole window that is
// only cleared every frame (what any animated 3-D scene costs before drawing).
// Beside the frame rate, the processor time the web processes spent per frame
// (from /proc, every thread: page, compositor, software rasteriser): the work a
// frame costs, which other load on the machine moves far less than the rate.
// Goal: a median of at least 30 frames per second in every round.
//
//   TEMPOVIA_BINARY=$PWD/build/tempovia LIBGL_ALWAYS_SOFTWARE=1 \
//     xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/gameFrames.mjs
import { readFileSync } from 'node:fs';
import { APP_ORIGIN, inPage, waitForApp } from '../e2e/lib/desktop.js';
import { waitForShown } from '../e2e/lib/desktopPage.js';
import { webProcesses } from '../e2e/lib/processTree.js';
import { withSoftwareWindow } from './softwareWindow.mjs';

const SECONDS = Number(process.env.SECONDS_PER_ROUND ?? 20);
const TAP_EVERY_MS = 1100;
const SLOW_MS = 50;
// WebDriver's Space key
const SPACE = '\uE00D';
const allRounds = [
  { name: 'football', card: '足球射门', canvas: '.rhythm-sports canvas' },
  { name: 'basketball', card: '投篮', canvas: '.rhythm-sports canvas' },
  { name: 'drum', card: '节奏鼓阵', canvas: '.training-screen canvas' },
  { name: 'cannon', card: '大炮射击', canvas: '.training-screen canvas' },
];
// ROUNDS=drum,football measures only those rounds
const rounds = process.env.ROUNDS ? allRounds.filter((r) => process.env.ROUNDS.split(',').includes(r.name)) : allRounds;

/** A canvas over the whole window whose WebGL context is cleared to a new colour every frame. */
function startClearingCanvas() {
  const canvas = document.createElement('canvas');
  canvas.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;z-index:1000';
  canvas.width = innerWidth;
  canvas.height = innerHeight;
  document.body.append(canvas);
  const gl = canvas.getContext('webgl');
  let running = true;
  const step = (t) => {
    gl.clearColor((t / 1000) % 1, 0.3, 0.5, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (running) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  window.__clearing = { stop: () => { running = false; canvas.remove(); } };
  return true;
}

/**
 * Records the intervals between animation frames, and counts WebGL draw calls,
 * until `window.__frames.stop()`.
 */
function startFrameRecorder() {
  const intervals = [];
  let last = null;
  let running = true;
  let draws = 0;
  const patched = [];
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    for (const name of ['drawElements', 'drawArrays', 'drawElementsInstanced', 'drawArraysInstanced']) {
      const original = type?.prototype[name];
      if (!original) continue;
      type.prototype[name] = function (...args) { draws += 1; return original.apply(this, args); };
      patched.push(() => { type.prototype[name] = original; });
    }
  }
  const step = (t) => {
    if (last !== null) intervals.push(t - last);
    last = t;
    if (running) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  window.__frames = {
    stop: () => {
      running = false;
      for (const undo of patched) undo();
      return { intervals, draws };
    },
  };
  return true;
}

// the kernel counts processor time in ticks of 1/100 s (USER_HZ)
const TICK_MS = 10;

/** Processor time, in ms, that the program's web processes below `root` have used so far. */
function webProcessorMs(root) {
  let ticks = 0;
  for (const web of webProcesses(root)) {
    try {
      const stat = readFileSync(`/proc/${web.pid}/stat`, 'utf8');
      // after the parenthesised name: state is field 3, utime 14, stime 15
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks * TICK_MS;
}

function summarise({ intervals, draws }, processorMs) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const total = intervals.reduce((sum, d) => sum + d, 0);
  return {
    frames: intervals.length,
    fps: (intervals.length * 1000) / Math.max(1, total),
    medianFps: 1000 / Math.max(1e-9, sorted[Math.floor(sorted.length / 2)] ?? Infinity),
    slowShare: intervals.filter((d) => d > SLOW_MS).length / Math.max(1, intervals.length),
    drawsPerFrame: draws / Math.max(1, intervals.length),
    processorMsPerFrame: processorMs / Math.max(1, intervals.length),
  };
}

async function measure(app, root, during) {
  const started = await inPage(app, `return (${startFrameRecorder.toString()})();`);
  if (!started.ok) throw new Error(started.error);
  const before = webProcessorMs(root);
  await during();
  const answer = await inPage(app, 'return window.__frames.stop();');
  const spent = webProcessorMs(root) - before;
  if (!answer.ok) throw new Error(answer.error);
  return summarise(answer.value, spent);
}

async function tapFor(app, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    await app.actions().keyDown(SPACE).keyUp(SPACE).perform();
    await new Promise((ok) => setTimeout(ok, TAP_EVERY_MS));
  }
}

async function home(app) {
  await app.get(`${APP_ORIGIN}/`);
  await waitForApp(app);
  await waitForShown(app, '.rp-home .rp-scenes button');
}

await withSoftwareWindow(async (app, driver) => {
  await waitForShown(app, '.rp-home');
  const size = await app.executeScript('return [innerWidth, innerHeight, devicePixelRatio];');

  const results = [];
  await home(app);
  const wait = () => new Promise((ok) => setTimeout(ok, SECONDS * 1000));
  results.push({ name: 'idle home page', ...(await measure(app, driver.pid, wait)) });
  const clearing = await inPage(app, `return (${startClearingCanvas.toString()})();`);
  if (!clearing.ok) throw new Error(clearing.error);
  results.push({ name: 'cleared canvas', ...(await measure(app, driver.pid, wait)) });
  await inPage(app, 'window.__clearing.stop(); return true;');
  for (const round of rounds) {
    await home(app);
    await (await waitForShown(app, '.rp-scenes button', { text: round.card })).click();
    await (await waitForShown(app, '.rp-settings .rp-go')).click();
    await waitForShown(app, round.canvas);
    const frames = await measure(app, driver.pid, () => tapFor(app, SECONDS));
    // the drawing buffer's size after the quality steps, against the canvas's size on screen
    const drawn = await app.executeScript(
      'const c = document.querySelector(arguments[0]); return c ? [c.width, c.height, c.clientWidth, c.clientHeight] : null;',
      round.canvas,
    );
    results.push({ name: round.name, drawn, ...frames });
  }

  console.log(`game frames in the desktop window, ${size[0]} x ${size[1]} at pixel ratio ${size[2]}, ${SECONDS} s each, software rendering`);
  for (const r of results) {
    console.log(`  ${r.name.padEnd(15)} ${String(r.frames).padStart(5)} frames  ${r.fps.toFixed(1).padStart(5)} fps  median ${r.medianFps.toFixed(1).padStart(5)} fps  over ${SLOW_MS} ms ${(r.slowShare * 100).toFixed(1).padStart(5)} %  ${r.drawsPerFrame.toFixed(0).padStart(4)} draws/frame  ${r.processorMsPerFrame.toFixed(1).padStart(5)} processor ms/frame${r.drawn ? `  drawn ${r.drawn[0]} x ${r.drawn[1]} of ${r.drawn[2]} x ${r.drawn[3]}` : ''}`);
  }
  const floor = results[1].medianFps;
  const worst = Math.min(...results.slice(2).map((r) => r.medianFps));
  console.log(`  slowest round's median against the cleared canvas: ${(worst / floor).toFixed(2)} (goal: every round's median at least 30 fps)`);
});
