// A beat round played right after a start, in the real desktop window, for
// accounts of 0 and 20,000 sessions of 60 trials (written into the account's
// files before the program starts): from the click on "完成训练" until the
// result view shows the round's count among its kind, timed by the WebDriver
// client outside the program, and the web process's resident memory then.
// Before the timed starts, one start opens the records view (a read of the
// whole history) and waits until the figures beside the log cover it.
// usage (under a display, from the repository root, after the build):
//   node bench/roundResult.mjs [binary] [rounds]       SIZES=0,20000 by default
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import { closeApp } from '../e2e/lib/desktop.js';
import { SECOND_BEAT, startBeatRound } from '../e2e/lib/desktopFlows.js';
import { find, measureAfterFigures, startToHome, webProcessMb } from './historyAccount.mjs';

const binary = resolve(process.argv[2] ?? 'build/tempovia');
const rounds = Number(process.argv[3] ?? 3);
const counts = (process.env.SIZES ?? '0,20000').split(',').map(Number);
const SETTLE_MS = 2000;
const RESULT = "//*[contains(normalize-space(), '这个游戏第 ')]";

async function oneRound(size) {
  const { app } = await startToHome(size.driver, binary);
  try {
    await startBeatRound(app);
    await find(app, SECOND_BEAT);
    const clicked = process.hrtime.bigint();
    await (await find(app, "//button[normalize-space()='完成训练']")).click();
    await find(app, RESULT);
    size.results.push(Number(process.hrtime.bigint() - clicked) / 1e6);
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    size.memory.push(webProcessMb(size.driver.pid));
  } finally {
    await closeApp(app);
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sizes = await measureAfterFigures(counts, binary, rounds, () => ({ results: [], memory: [] }), oneRound);
console.log(`${rounds} rounds per size, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
for (const size of sizes) {
  console.log(
    `${String(size.count).padStart(6)} sessions  finish-to-result ${median(size.results).toFixed(0).padStart(6)} ms` +
      ` (${size.results.map((ms) => ms.toFixed(0)).join(', ')})  web process then ${median(size.memory).toFixed(0).padStart(5)} MiB`,
  );
}
