// A beat game started from home by a participant without any round, in an
// account of 0 and 20,000 sessions × 60 trials by others (written into the
// account's files before the program starts), in the real desktop window: the
// time from the click on the game until its settings show, and the web
// process's resident memory then. Times come from the WebDriver client
// outside the program. Several binaries are run in turns, to compare builds.
// usage (under a display, from the repository root, after the build):
//   node bench/newParticipantStart.mjs [starts] [binary ...]       SIZES=0,20000 by default
import { readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { closeApp, makeProfile, startDriver } from '../e2e/lib/desktop.js';
import { ACCOUNT, seedAccount } from '../e2e/lib/longHistory.js';
import { find, startToHome, webProcessMb } from './historyAccount.mjs';

const starts = Number(process.argv[2] ?? 3);
const binaries = (process.argv.length > 3 ? process.argv.slice(3) : ['build/tempovia']).map((b) => resolve(b));
const counts = (process.env.SIZES ?? '0,20000').split(',').map(Number);
const NEWCOMER = { id: 'c0ffee00-9999-4222-8333-444455556666', name: '小新' };
const SETTINGS = "//section[@aria-label='训练设置']";
const SETTLE_MS = 2000;

/** The account with a second participant, who has no round, selected at home. */
async function setUp(count) {
  const profile = await makeProfile();
  seedAccount(profile, count);
  const metaPath = join(profile.dataDir, 'training', ACCOUNT, 'meta.json');
  const meta = JSON.parse(readFileSync(metaPath, 'utf8'));
  meta.participants.push({ ...meta.participants[0], ...NEWCOMER });
  writeFileSync(metaPath, JSON.stringify(meta), { mode: 0o600 });
  const driver = await startDriver(profile);
  const { app } = await startToHome(driver, binaries[0]);
  await app.executeScript("localStorage.setItem('tempovia-selected-participant-v1', arguments[0]);", NEWCOMER.id);
  await closeApp(app);
  return { count, profile, driver, runs: binaries.map(() => []) };
}

async function oneStart(size, b) {
  const { app } = await startToHome(size.driver, binaries[b]);
  try {
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    const clicked = process.hrtime.bigint();
    await (await find(app, "//button[contains(normalize-space(), '节拍命中')]")).click();
    await find(app, SETTINGS);
    const ms = Number(process.hrtime.bigint() - clicked) / 1e6;
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    size.runs[b].push({ ms, mb: webProcessMb(size.driver.pid) });
  } finally {
    await closeApp(app);
  }
}

const sizes = [];
try {
  for (const count of counts) sizes.push(await setUp(count));
  for (let i = 0; i < starts; i += 1) {
    for (const size of sizes) for (let b = 0; b < binaries.length; b += 1) await oneStart(size, i % 2 === 0 ? b : binaries.length - 1 - b);
  }
} finally {
  for (const size of sizes) {
    await size.driver.stop();
    await size.profile.remove();
  }
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`${starts} starts per size and binary, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
for (const size of sizes) {
  binaries.forEach((binary, b) => {
    const runs = size.runs[b];
    console.log(
      `${String(size.count).padStart(6)} sessions  ${binary}: home to the game's settings ${median(runs.map((r) => r.ms)).toFixed(0).padStart(6)} ms ` +
        `(${runs.map((r) => r.ms.toFixed(0)).join(', ')}), then resident ${median(runs.map((r) => r.mb)).toFixed(0)} MiB`,
    );
  });
}
