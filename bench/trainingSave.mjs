// Saving a finished round and starting the program, in the real desktop
// window, for an account with no sessions and for one with 5,000 sessions of
// 60 trials (written straight into its files before the program starts).
// Reports, per size: start-to-home; finish-to-on-disk (the click on "完成训练"
// to the session's line appearing in the account's log, watched from outside);
// finish-to-result-view (the result view opens once the host has read the
// line back from the disk and the view's figures over the whole history are
// computed); and the longest stall during the save of the page's main thread
// and of the host's main thread (the round trip of an inline host command),
// and that host stall while the account is read as one answer and in pages.
// Each round is played for `round-seconds` (15 by default; the program's timed
// rounds last 30 s or more) from a fresh program start. With a round of a
// second or two, right after a start that parsed 62 MB, the save at 5,000
// sessions meets the page's garbage collection of that start (its helper
// threads then compete with the save and the drawing for the cores).
// usage (under a display, from the repository root, after the build):
//   node bench/trainingSave.mjs [binary] [rounds] [sessions] [round-seconds]
import { watch } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { NoSuchSessionError } from '../e2e/node_modules/selenium-webdriver/lib/error.js';
import { closeApp, inPage, makeProfile, startDriver } from '../e2e/lib/desktop.js';
import { SECOND_BEAT, startBeatRound } from '../e2e/lib/desktopFlows.js';
import { ACCOUNT, seedAccount } from '../e2e/lib/longHistory.js';
import { find, startToHome } from './historyAccount.mjs';

const binary = resolve(process.argv[2] ?? 'build/tempovia');
const rounds = Number(process.argv[3] ?? 9);
const bigSessions = Number(process.argv[4] ?? 5000);
const roundMs = Number(process.argv[5] ?? 15) * 1000;

// Clicks "完成训练" inside the page and waits for the result view, while two
// probes run until the view has been painted: the longest gap between the
// page's own timer tasks, and the longest round trip of an inline host command
// (answered on the host's main thread).
const FINISH_AND_WAIT = `
  const finish = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '完成训练');
  let running = true;
  let pageStall = 0;
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    pageStall = Math.max(pageStall, now - last);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  let hostStall = 0;
  const hostProbe = (async () => {
    while (running) {
      const t = performance.now();
      await window.__HOST__.invoke('audio_clock_now', {});
      hostStall = Math.max(hostStall, performance.now() - t);
    }
  })();
  const t0 = performance.now();
  const clickedAt = performance.timeOrigin + t0;
  finish.click();
  await new Promise((ok) => {
    const done = () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === '分享卡');
    if (done()) return ok();
    const seen = new MutationObserver(() => { if (done()) { seen.disconnect(); ok(); } });
    seen.observe(document.body, { childList: true, subtree: true });
  });
  const saveMs = performance.now() - t0;
  // Its first frame, whose fonts and layout are part of showing it.
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  await new Promise((ok) => setTimeout(ok, 0));
  running = false;
  await hostProbe;
  const warned = document.querySelector('.rs-warning') !== null;
  return { saveMs, pageStall, hostStall, warned, clickedAt };
`;

// The longest round trip of an inline host command while the account is read
// as one answer and as the start-up loader reads it (in 512 KiB pages).
const READ_STALLS = `
  const accountId = args[0];
  async function probed(read) {
    let running = true;
    let hostStall = 0;
    const hostProbe = (async () => {
      while (running) {
        const t = performance.now();
        await window.__HOST__.invoke('audio_clock_now', {});
        hostStall = Math.max(hostStall, performance.now() - t);
      }
    })();
    await read();
    running = false;
    await hostProbe;
    return hostStall;
  }
  const paged = await probed(async () => {
    let page = { nextByte: 0, nextLine: 1 };
    while (page.nextByte != null) {
      page = await window.__HOST__.invoke('read_training_account',
        { accountId, pageBytes: 1 << 19, fromByte: page.nextByte, fromLine: page.nextLine });
    }
  });
  // After the paged read, so collecting the whole answer's garbage cannot land in it.
  const whole = await probed(() => window.__HOST__.invoke('read_training_account', { accountId }));
  return { whole, paged };
`;

async function playAndSave(app, log) {
  await startBeatRound(app);
  const startedAt = performance.now();
  await find(app, SECOND_BEAT); // a round with a beat counts and is saved
  await new Promise((ok) => setTimeout(ok, Math.max(0, roundMs - (performance.now() - startedAt))));
  // The session's line reaching the account's log, seen from outside the program.
  let writtenAt;
  const watcher = watch(log, () => {
    writtenAt ??= performance.timeOrigin + performance.now();
  });
  const result = await inPage(app, FINISH_AND_WAIT);
  watcher.close();
  if (!result.ok) throw new Error(result.error);
  result.value.onDiskMs = writtenAt - result.value.clickedAt;
  if (result.value.warned) throw new Error('the save failed');
  if (process.env.BENCH_VERBOSE) console.error(JSON.stringify(result.value));
  return result.value;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const max = (xs) => Math.max(...xs);

/** One account size: its profile, seeded before any round, and the figures of each round. */
async function setUp(count) {
  const profile = await makeProfile();
  const bytes = seedAccount(profile, count);
  const log = join(profile.dataDir, 'training', ACCOUNT, 'sessions.jsonl');
  const driver = await startDriver(profile);
  return { count, profile, bytes, log, driver, starts: [], saves: [], readStalls: { whole: NaN, paged: NaN } };
}

async function oneRound(size) {
  const { app, ms } = await startToHome(size.driver, binary);
  try {
    const save = await playAndSave(app, size.log);
    // After the save: reading a large account whole leaves much garbage, whose
    // collection would fall into the save measured next.
    if (size.starts.length === 0) {
      const read = await inPage(app, READ_STALLS, ACCOUNT);
      if (!read.ok) throw new Error(read.error);
      size.readStalls = read.value;
    }
    size.starts.push(ms);
    size.saves.push(save);
  } finally {
    await closeApp(app);
  }
}

// Software GL's rasteriser can crash a web process now and then (a segfault
// in swrast_dri.so, seen in the kernel log); such a round is played again.
const CRASHES_ALLOWED = 3;
let crashes = 0;
async function roundSurvivingCrashes(size) {
  for (;;) {
    try {
      return await oneRound(size);
    } catch (error) {
      if (!(error instanceof NoSuchSessionError) || crashes >= CRASHES_ALLOWED) throw error;
      crashes += 1;
      console.error(`round at ${size.count} sessions played again: ${error.message}`);
    }
  }
}

function summary(size) {
  return {
    count: size.count,
    mb: size.bytes / 1e6,
    startMs: median(size.starts),
    saveMs: median(size.saves.map((s) => s.saveMs)),
    onDiskMs: median(size.saves.map((s) => s.onDiskMs)),
    pageStallMs: max(size.saves.map((s) => s.pageStall)),
    hostStallMs: max(size.saves.map((s) => s.hostStall)),
    readStalls: size.readStalls,
  };
}

// The sizes take turns round by round (each first in every other round), so
// a change in the machine's load weighs on both alike.
const sizes = [await setUp(0), await setUp(bigSessions)];
try {
  for (let i = 0; i < rounds; i += 1) {
    for (const size of i % 2 === 0 ? sizes : [...sizes].reverse()) await roundSurvivingCrashes(size);
  }
} finally {
  for (const size of sizes) {
    await size.driver.stop();
    await size.profile.remove();
  }
}
const [small, large] = sizes.map(summary);
console.log(`rounds of ${roundMs / 1000} s, ${crashes} played again after a web process crash, load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
for (const r of [small, large]) {
  console.log(
    `${String(r.count).padStart(5)} sessions (${r.mb.toFixed(1).padStart(5)} MB)  start-to-home ${r.startMs.toFixed(0).padStart(6)} ms` +
      `  finish-to-on-disk ${r.onDiskMs.toFixed(0).padStart(4)} ms  finish-to-result-view ${r.saveMs.toFixed(0).padStart(5)} ms` +
      `  longest stall: page ${r.pageStallMs.toFixed(0)} ms, host ${r.hostStallMs.toFixed(0)} ms` +
      `  host stall reading the account: whole ${r.readStalls.whole.toFixed(0)} ms, paged ${r.readStalls.paged.toFixed(0)} ms`,
  );
}
console.log(
  `ratio ${bigSessions}/0: finish-to-on-disk ${(large.onDiskMs / small.onDiskMs).toFixed(2)}x, ` +
    `finish-to-result-view ${(large.saveMs / small.saveMs).toFixed(2)}x (goal <= 1.5x and < 150 ms)`,
);
