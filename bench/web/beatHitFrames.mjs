// Frames during a round of the beat-hit game in Chromium: the share of frames
// that missed their 16.7 ms budget (the next frame came a vsync late), with a
// Space press on every beat so feedback, combo, flash and milestones all run.
// The baseline is the same measurement on an idle page in the same browser
// and run; the goal is under 1 % of frames.
//
//   cd web && npx vite build && node ../bench/web/beatHitFrames.mjs
//
// The game runs on the test page web/app/builtin/testing/browserHarness.tsx.
import { launchBrowser } from '../../e2e/lib/browser.js';
import { serveHarness } from '../../e2e/lib/harness.js';
import { installBeatGrid, pressAtOffsets } from '../../e2e/lib/beatGrid.js';

const BPM = 90;
const SECONDS = 40;
const BUDGET_MS = 1000 / 60;
// rAF times are vsync-aligned: an interval half a frame past the budget is a missed frame
const LATE_MS = BUDGET_MS * 1.5;

/** Records rAF intervals in the page until stopped. */
function startFrameRecorder() {
  const intervals = [];
  let last = null;
  let running = true;
  const step = (t) => {
    if (last !== null) intervals.push(t - last);
    last = t;
    if (running) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  window.__frames = { intervals, stop: () => { running = false; } };
}

function summarise(intervals) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
  const late = intervals.filter((d) => d > LATE_MS).length;
  return { frames: intervals.length, lateShare: late / Math.max(1, intervals.length), p50: at(0.5), p99: at(0.99), max: sorted[sorted.length - 1] };
}

async function framesOf(page, during) {
  await page.evaluate(startFrameRecorder);
  await during();
  return summarise(await page.evaluate(() => { window.__frames.stop(); return window.__frames.intervals; }));
}

const harness = await serveHarness('app/builtin/testing/browserHarness.tsx');
const browser = await launchBrowser();
try {
  const idleContext = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const idle = await idleContext.newPage();
  await idle.goto('about:blank');
  const baseline = await framesOf(idle, () => new Promise((done) => setTimeout(done, SECONDS * 1000)));
  await idleContext.close();

  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await installBeatGrid(context);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${harness.url}/?game=rhythm&bpm=${BPM}&duration=${SECONDS}&level=2`);
  await page.waitForFunction((b) => window.__beatGrid.beatAt(0, b) !== null, BPM, { timeout: 15000 });
  const beats = Math.round((SECONDS * BPM) / 60);
  const offsets = Array.from({ length: beats }, (_, k) => [0, 20, -35, 60, -10][k % 5]);
  const round = await framesOf(page, async () => {
    await pressAtOffsets(page, cdp, BPM, offsets);
    await page.waitForFunction(() => window.__harness.finished !== null, null, { timeout: 15000 });
  });
  const trials = await page.evaluate(() => window.__harness.finished.trials.length);
  await context.close();

  const pct = (x) => `${(x * 100).toFixed(2)} %`;
  const ms = (x) => `${x.toFixed(1)} ms`;
  console.log(`beat-hit round, ${BPM} BPM, ${SECONDS} s, ${trials} trials`);
  console.log(`  idle page : ${baseline.frames} frames, late ${pct(baseline.lateShare)}, p50 ${ms(baseline.p50)}, p99 ${ms(baseline.p99)}, max ${ms(baseline.max)}`);
  console.log(`  round     : ${round.frames} frames, late ${pct(round.lateShare)}, p50 ${ms(round.p50)}, p99 ${ms(round.p99)}, max ${ms(round.max)}`);
  console.log(`  late frames over the idle baseline: ${pct(round.lateShare - baseline.lateShare)} (goal: under 1 %)`);
} finally {
  await browser.close();
  await harness.close();
}
