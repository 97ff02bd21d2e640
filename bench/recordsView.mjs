// The records view opened from home right after a start, in the real desktop
// window, for accounts of 0, 5,000 and 20,000 sessions of 60 trials (written
// into the account's files before the program starts): from the click on
// "训练记录" until its totals show, and the web process's resident memory
// then; from there, the newest round opened until its result shows, and the
// memory then. Times come from the WebDriver client outside the program.
// Before the timed starts, one start opens the records view (a read of the
// whole history) and waits until the figures beside the log cover it; the
// first timed start then keeps the records view's totals beside them.
// FIGURES_BY names another build to keep the figures: the starts then are
// those after an update from it. AT_HOME_MS waits that long at home before
// the click, the time a user spends there (the program brings the records
// view's totals up to date meanwhile); the longest gap between two of the
// page's frames in that time is printed too (the page's own clock).
// usage (under a display, from the repository root, after the build):
//   node bench/recordsView.mjs [binary] [starts]       SIZES=0,5000,20000 by default
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import { By, until } from '../e2e/node_modules/selenium-webdriver/index.js';
import { closeApp } from '../e2e/lib/desktop.js';
import { find, measureAfterFigures, startToHome, WAIT_MS, webProcessMb } from './historyAccount.mjs';

const binary = resolve(process.argv[2] ?? 'build/tempovia');
const starts = Number(process.argv[3] ?? 3);
const counts = (process.env.SIZES ?? '0,5000,20000').split(',').map(Number);
const SETTLE_MS = 2000;
const AT_HOME_MS = Number(process.env.AT_HOME_MS ?? 0);
// Looked for every 10 ms: WebDriver's own wait looks every 200 ms, too coarse for these times.
const POLL_MS = 10;
const TOTALS = "//div[contains(@class, 'rr-tile')][contains(normalize-space(), '累计训练')]";
const RESULT = "//*[contains(normalize-space(), '这个游戏第 ')]";

/** The longest gap between two of the page's frames over `ms`, in ms. */
const longestFrameGap = (app, ms) =>
  app.executeAsyncScript(
    `const [ms, done] = arguments; let last = performance.now(); let longest = 0; const end = last + ms;
     const frame = (now) => { longest = Math.max(longest, now - last); last = now; if (now < end) requestAnimationFrame(frame); else done(longest); };
     requestAnimationFrame(frame);`,
    ms,
  );

/** Clicks what `click` names; the time until `shown` is there, then the longest frame gap over the next 2 s and the memory kept then. */
async function timed(app, size, click, shown) {
  const clicked = process.hrtime.bigint();
  await (await find(app, click)).click();
  await app.wait(until.elementLocated(By.xpath(shown)), WAIT_MS, `no ${shown}`, POLL_MS);
  const ms = Number(process.hrtime.bigint() - clicked) / 1e6;
  // what the view reads after it shows (a round opened there is compared with the others) must not hold it up
  const gap = await longestFrameGap(app, SETTLE_MS);
  return { ms, mb: webProcessMb(size.driver.pid), gap };
}

async function oneStart(size) {
  const { app } = await startToHome(size.driver, binary);
  try {
    if (AT_HOME_MS > 0) size.gaps.push(await longestFrameGap(app, AT_HOME_MS));
    size.records.push(await timed(app, size, "//button[contains(normalize-space(), '训练记录')]", TOTALS));
    if (size.count === 0) return; // no round to open
    await (await find(app, "//button[@role='tab'][normalize-space()='最近训练']")).click();
    size.opened.push(await timed(app, size, "(//button[contains(@class, 'rr-row')])[1]", RESULT));
  } finally {
    await closeApp(app);
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figuresBy = resolve(process.env.FIGURES_BY ?? binary);
const sizes = await measureAfterFigures(counts, binary, starts, () => ({ records: [], opened: [], gaps: [] }), oneStart, figuresBy);
console.log(`${starts} starts per size, ${AT_HOME_MS} ms at home before each click, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
const ms = (runs) => runs.length === 0 ? '     — ms' : `${median(runs.map((r) => r.ms)).toFixed(0).padStart(6)} ms (${runs.map((r) => r.ms.toFixed(0)).join(', ')})`;
const mb = (runs) => runs.length === 0 ? '    — MiB' : `${median(runs.map((r) => r.mb)).toFixed(0).padStart(5)} MiB`;
const gaps = (runs) => runs.map((r) => r.gap.toFixed(0)).join(', ');
for (const size of sizes) {
  console.log(
    `${String(size.count).padStart(6)} sessions  home to records view ${ms(size.records)}, then resident ${mb(size.records)}, longest frame gap ${gaps(size.records)} ms` +
      `  | newest round opened to its result ${ms(size.opened)}, then resident ${mb(size.opened)}` +
      (size.gaps.length > 0 ? `  | longest frame gap at home ${size.gaps.map((g) => g.toFixed(0)).join(', ')} ms` : ''),
  );
}
