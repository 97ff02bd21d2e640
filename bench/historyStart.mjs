// Start-to-home and the web process's resident memory at home, in the real
// desktop window, for accounts of 0, 5,000 and 20,000 sessions of 60 trials
// (written into the account's files before the program starts), in one run;
// then the leaderboard opened from home (which reads only the newest part of
// the log) and the memory with it, back home the participants page (from the
// summaries), and back home the records view (which needs the sessions) and
// the memory with it. In starts of their own, home to a beat game's settings
// (which open from the newest rounds in the log), and home to the assessment's
// first page (which needs no rounds) with the memory then. The first start of an account (no summary beside its log
// yet) is one of the runs, and is also shown on its own. Then, at the smallest and the largest size, starts
// with a training prescription stored for the participant: start-to-box (home
// showing the prescription box) and the memory with it.
// Goals: start-to-home at 20,000 sessions at most 1.3x that at 0, and the
// resident memory at 20,000 at most 1.3x that at 0.
// usage (under a display, from the repository root, after the build):
//   node bench/historyStart.mjs [binary] [runs]       SIZES=0,5000,20000 by default
import { loadavg } from 'node:os';
import { resolve } from 'node:path';
import { closeApp, makeProfile, startDriver } from '../e2e/lib/desktop.js';
import { PARTICIPANT, seedAccount } from '../e2e/lib/longHistory.js';
import { find, HOME, startToHome, WAIT_MS, webProcessMb } from './historyAccount.mjs';

const binary = resolve(process.argv[2] ?? 'build/tempovia');
const runs = Number(process.argv[3] ?? 3);
const counts = (process.env.SIZES ?? '0,5000,20000').split(',').map(Number);
const SETTLE_MS = 2000;

async function setUp(count) {
  const profile = await makeProfile();
  const bytes = seedAccount(profile, count);
  const driver = await startDriver(profile);
  return { count, bytes, profile, driver, starts: [], memory: [], board: [], boardMemory: [], members: [], membersMemory: [], added: [], addedMemory: [], records: [], recordsMemory: [], game: [], assessment: [], assessmentMemory: [], prescribed: [], prescribedMemory: [] };
}

/** Opens a view from home by its button: the time until `shown` is there, then the memory it keeps. */
async function openFromHome(app, size, button, shown, times, memory) {
  const clicked = process.hrtime.bigint();
  await (await find(app, `//button[contains(normalize-space(), '${button}')]`)).click();
  await find(app, shown);
  times.push(Number(process.hrtime.bigint() - clicked) / 1e6);
  await new Promise((ok) => setTimeout(ok, SETTLE_MS));
  memory.push(webProcessMb(size.driver.pid));
}

/** On the participants page: adds a participant, the time until home shows them selected, then the memory it keeps. */
async function addFromMembers(app, size, name) {
  await (await find(app, "//label[contains(normalize-space(), '姓名')]//input")).sendKeys(name);
  await (await find(app, "//*[@role='radio' and normalize-space()='女']")).click();
  const clicked = process.hrtime.bigint();
  await (await find(app, "//button[normalize-space()='保存并开始训练']")).click();
  await find(app, HOME);
  await app.wait(() => app.executeScript(SELECTED_NAME).then((shown) => shown === name), WAIT_MS, `home does not show ${name}`, 10);
  size.added.push(Number(process.hrtime.bigint() - clicked) / 1e6);
  await new Promise((ok) => setTimeout(ok, SETTLE_MS));
  size.addedMemory.push(webProcessMb(size.driver.pid));
}

const SELECTED_NAME = "const s = document.querySelector(\"select[aria-label='当前训练对象']\"); return s?.options[s.selectedIndex]?.textContent;";
const openMembers = (app) => app.executeScript("document.querySelector('.rp-menu').open = true;");
const FIRST_PARTICIPANT = "//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '小红')]";

async function oneStart(size) {
  const { app, ms } = await startToHome(size.driver, binary);
  try {
    // What the page keeps once home is up, not the peak of getting there.
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    size.starts.push(ms);
    size.memory.push(webProcessMb(size.driver.pid));
    await openFromHome(app, size, '排行榜', "//p[contains(@class, 'lb-desc')]", size.board, size.boardMemory);
    await (await find(app, "//button[contains(normalize-space(), '返回')]")).click();
    await find(app, HOME);
    // the participants page is in the top bar's menu
    await openMembers(app);
    await openFromHome(app, size, '训练对象', FIRST_PARTICIPANT, size.members, size.membersMemory);
    await addFromMembers(app, size, `新学员${size.added.length + 1}`);
    await openMembers(app);
    await (await find(app, "//button[normalize-space()='训练对象']")).click();
    await (await find(app, FIRST_PARTICIPANT)).click();
    await openFromHome(app, size, '训练记录', "//h1[normalize-space()='训练记录']", size.records, size.recordsMemory);
  } finally {
    await closeApp(app);
  }
}

/** A start of its own: the time from the click on a beat game at home until its settings are shown. */
async function gameStart(size) {
  const { app } = await startToHome(size.driver, binary);
  try {
    const clicked = process.hrtime.bigint();
    await (await find(app, "//button[contains(normalize-space(), '节拍命中')]")).click();
    await find(app, "//section[@aria-label='训练设置']");
    size.game.push(Number(process.hrtime.bigint() - clicked) / 1e6);
  } finally {
    await closeApp(app);
  }
}

/** A start of its own: the time from the click on the assessment at home until its first page is shown, then the memory it keeps. */
async function assessmentStart(size) {
  const { app } = await startToHome(size.driver, binary);
  try {
    const clicked = process.hrtime.bigint();
    await (await find(app, "//button[contains(normalize-space(), '开始节拍评估')]")).click();
    await find(app, "//button[normalize-space()='开始评估']");
    size.assessment.push(Number(process.hrtime.bigint() - clicked) / 1e6);
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    size.assessmentMemory.push(webProcessMb(size.driver.pid));
  } finally {
    await closeApp(app);
  }
}

const BOX = "//section[@aria-label='今日处方']";
const prescription = JSON.stringify({
  [PARTICIPANT]: {
    participantId: PARTICIPANT,
    type: 'steady',
    createdAt: new Date().toISOString(),
    items: ['rhythm', 'rhythmDrum', 'rhythmFruit'].map((task) => ({ task, bpm: 66, level: 2, seconds: 60, why: '稳住每一拍' })),
  },
});

/** Stores the prescription in browser storage, through a start that is not timed. */
async function prescribe(size) {
  const { app } = await startToHome(size.driver, binary);
  try {
    await app.executeScript("localStorage.setItem('cv-rhythm-prescription-v1', arguments[0]);", prescription);
  } finally {
    await closeApp(app);
  }
}

/** A start with the prescription stored: the time until home shows its box, then the memory it keeps. */
async function prescribedStart(size) {
  const started = process.hrtime.bigint();
  const { app } = await startToHome(size.driver, binary);
  try {
    await find(app, BOX);
    size.prescribed.push(Number(process.hrtime.bigint() - started) / 1e6);
    await new Promise((ok) => setTimeout(ok, SETTLE_MS));
    size.prescribedMemory.push(webProcessMb(size.driver.pid));
  } finally {
    await closeApp(app);
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const sizes = [];
try {
  for (const count of counts) sizes.push(await setUp(count));
  // The sizes take turns, so a change in the machine's load weighs on all alike.
  for (let i = 0; i < runs; i += 1) {
    for (const size of i % 2 === 0 ? sizes : [...sizes].reverse()) await oneStart(size);
  }
  for (let i = 0; i < runs; i += 1) {
    for (const size of i % 2 === 0 ? sizes : [...sizes].reverse()) await gameStart(size);
  }
  for (let i = 0; i < runs; i += 1) {
    for (const size of i % 2 === 0 ? sizes : [...sizes].reverse()) await assessmentStart(size);
  }
  const prescribedSizes = [sizes[0], sizes.at(-1)];
  for (const size of prescribedSizes) await prescribe(size);
  for (let i = 0; i < runs; i += 1) {
    for (const size of i % 2 === 0 ? prescribedSizes : [...prescribedSizes].reverse()) await prescribedStart(size);
  }
} finally {
  for (const size of sizes) {
    await size.driver.stop();
    await size.profile.remove();
  }
}
console.log(`${runs} starts per size, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
const base = sizes[0];
for (const size of sizes) {
  const ms = median(size.starts);
  const mb = median(size.memory);
  console.log(
    `${String(size.count).padStart(6)} sessions (${(size.bytes / 1e6).toFixed(1).padStart(6)} MB)  start-to-home ${ms.toFixed(0).padStart(6)} ms` +
      ` (${(ms / median(base.starts)).toFixed(2)}x)  web process resident ${mb.toFixed(0).padStart(5)} MiB (${(mb / median(base.memory)).toFixed(2)}x)` +
      `  | home to leaderboard ${median(size.board).toFixed(0).padStart(6)} ms, then resident ${median(size.boardMemory).toFixed(0).padStart(5)} MiB` +
      `  | home to participants ${median(size.members).toFixed(0).padStart(6)} ms, then resident ${median(size.membersMemory).toFixed(0).padStart(5)} MiB` +
      `  | add participant to home ${median(size.added).toFixed(0).padStart(6)} ms, then resident ${median(size.addedMemory).toFixed(0).padStart(5)} MiB` +
      `  | home to records view ${median(size.records).toFixed(0).padStart(6)} ms, then resident ${median(size.recordsMemory).toFixed(0).padStart(5)} MiB` +
      `  | home to a beat game's settings ${median(size.game).toFixed(0).padStart(6)} ms` +
      `  | home to the assessment ${median(size.assessment).toFixed(0).padStart(6)} ms, then resident ${median(size.assessmentMemory).toFixed(0).padStart(5)} MiB` +
      `  | first start (no summary yet) ${size.starts[0].toFixed(0).padStart(6)} ms, resident ${size.memory[0].toFixed(0).padStart(5)} MiB`,
  );
}
for (const size of sizes.filter((s) => s.prescribed.length > 0)) {
  const ms = median(size.prescribed);
  console.log(
    `${String(size.count).padStart(6)} sessions with a prescription  start-to-box ${ms.toFixed(0).padStart(6)} ms (${(ms / median(base.prescribed)).toFixed(2)}x)` +
      `  web process resident ${median(size.prescribedMemory).toFixed(0).padStart(5)} MiB (${(median(size.prescribedMemory) / median(base.prescribedMemory)).toFixed(2)}x)`,
  );
}
console.log('goals: at the largest size start-to-home <= 1.3x and resident memory <= 1.3x those at 0 sessions');
