// A signed-in staff account with one participant and a given number of
// sessions of 60 trials, written into its files as the program stores them,
// and the program's start from launch to the home view. Shared by the
// benchmarks that measure how the history's size weighs on the program.
import { By, until } from '../e2e/node_modules/selenium-webdriver/index.js';
import { closeSync, existsSync, fsyncSync, mkdirSync, openSync, readdirSync, readFileSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';

export const ACCOUNT = '7d1f0c6e-2b4a-4c1e-9f3a-5b6c7d8e9f00';
export const PARTICIPANT = 'c0ffee00-1111-4222-8333-444455556666';
export const WAIT_MS = 120_000;

function trial(i, startMs) {
  const expectedAtMs = startMs + i * 1000;
  const timingErrorMs = ((i * 37) % 120) - 60 + 0.25;
  return {
    id: `t-${i}`,
    expectedAtMs,
    tapAtMs: expectedAtMs + timingErrorMs,
    timingErrorMs,
    correct: Math.abs(timingErrorMs) < 50,
    reactionTimeMs: Math.abs(timingErrorMs),
    answeredAt: new Date(Date.UTC(2025, 0, 1) + i * 1000).toISOString(),
    inputSource: 'keyboard',
    inputLatencyMs: 12.5,
  };
}

/** The `n`th generated session (hourly from the start of 2024). */
export function session(n) {
  const start = new Date(Date.UTC(2024, 0, 1) + n * 3_600_000).toISOString();
  return {
    id: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
    participantId: PARTICIPANT,
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt: start,
    endedAt: start,
    durationSeconds: 60,
    trials: Array.from({ length: 60 }, (_, i) => trial(i, 1000)),
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
    appVersion: '0.159.0',
  };
}

/** Seeds `profile` with the account and `count` sessions (`make` of 0, 1, …); answers the log's size in bytes. */
export function seedAccount(profile, count, make = session) {
  const folder = join(profile.dataDir, 'training', ACCOUNT);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  // Written a batch at a time: a large log is longer than the longest string node holds.
  const fd = openSync(join(folder, 'sessions.jsonl'), 'w', 0o600);
  let bytes = 0;
  for (let n = 0; n < count; n += 500) {
    let batch = '';
    for (let k = n; k < Math.min(count, n + 500); k += 1) batch += `${JSON.stringify(make(k))}\n`;
    bytes += writeSync(fd, batch);
  }
  // On disk already, as a real account's log is: the first start or save must not pay for the seeding.
  fsyncSync(fd);
  closeSync(fd);
  const participant = {
    id: PARTICIPANT, accountId: ACCOUNT, name: '小红', gender: 'female', notes: '', archived: false,
    createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z',
  };
  writeFileSync(join(folder, 'meta.json'), JSON.stringify({ participants: [participant], fullAssessments: [],
    fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [] }), { mode: 0o600 });
  const account = { id: ACCOUNT, phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }),
    { mode: 0o600 });
  return bytes;
}

export const find = (app, xpath) => app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
export const HOME = "//*[normalize-space()='让动作跟上节拍']";

/**
 * Launches the program (`binary`, else the one the tests' environment names)
 * and waits for home (accepting the agreement on a first start); answers the
 * session and the time taken.
 */
export async function startToHome(driver, binary) {
  const started = process.hrtime.bigint();
  const app = await openApp(driver.url, { waitForPage: false, binary });
  const agreement = await app.wait(
    async () => (await app.findElements(By.xpath(`${HOME} | //button[contains(@class, 'lg-go')]`)))[0],
    WAIT_MS,
    'neither the agreement nor home showed',
  );
  if ((await agreement.getTagName()) === 'button') {
    await (await find(app, "//input[@type='checkbox']")).click();
    await agreement.click();
  }
  await find(app, HOME);
  return { app, ms: Number(process.hrtime.bigint() - started) / 1e6 };
}

/**
 * A start that opens the records view (a read of the whole history) and waits
 * until the figures beside the log cover all `count` sessions, so the starts
 * after it find them there.
 */
export async function keepFiguresOnce(driver, binary, profile, count) {
  const { app } = await startToHome(driver, binary);
  const digests = join(profile.dataDir, 'training', ACCOUNT, 'digests.jsonl');
  const lines = () => (existsSync(digests) ? readFileSync(digests, 'utf8').split('\n').filter(Boolean).length : 0);
  try {
    await (await find(app, "//button[contains(normalize-space(), '训练记录')]")).click();
    await find(app, "//h1[normalize-space()='训练记录']");
    await app.wait(async () => lines() === count + 1, WAIT_MS, `the figures beside the log did not cover ${count} sessions`, 200);
  } finally {
    await closeApp(app);
  }
}

/**
 * An account of each of `counts` sessions in a profile of its own, with a
 * WebDriver server; after one start each that keeps the figures beside the
 * log, `times` rounds of `measure(size)` over the sizes in turn. Answers the
 * sizes, each with the fields `fields()` gave it.
 */
export async function measureAfterFigures(counts, binary, times, fields, measure) {
  const sizes = [];
  try {
    for (const count of counts) {
      const profile = await makeProfile();
      seedAccount(profile, count);
      sizes.push({ count, profile, driver: await startDriver(profile), ...fields() });
    }
    for (const size of sizes) await keepFiguresOnce(size.driver, binary, size.profile, size.count);
    // The sizes take turns, so a change in the machine's load weighs on all alike.
    for (let i = 0; i < times; i += 1) {
      for (const size of i % 2 === 0 ? sizes : [...sizes].reverse()) await measure(size);
    }
  } finally {
    for (const size of sizes) {
      await size.driver.stop();
      await size.profile.remove();
    }
  }
  return sizes;
}

/** Resident memory (MiB) of the web processes among the descendants of `root`. */
export function webProcessMb(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  let kb = 0;
  for (const pending = [root]; pending.length > 0; ) {
    const pid = pending.pop();
    pending.push(...(children.get(pid) ?? []));
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      kb += Number(/^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}
