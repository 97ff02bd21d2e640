// The program's start from launch to the home view, and the figures beside
// the log kept once, over accounts of a long history. Shared by the
// benchmarks that measure how the history's size weighs on the program.
import { By, until } from '../e2e/node_modules/selenium-webdriver/index.js';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';
import { ACCOUNT, seedAccount } from '../e2e/lib/longHistory.js';

export const WAIT_MS = 120_000;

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
 * sizes, each with the fields `fields()` gave it. `figuresBy` is the build
 * that keeps the figures: another one measures the starts after an update.
 */
export async function measureAfterFigures(counts, binary, times, fields, measure, figuresBy = binary) {
  const sizes = [];
  try {
    for (const count of counts) {
      const profile = await makeProfile();
      seedAccount(profile, count);
      sizes.push({ count, profile, driver: await startDriver(profile), ...fields() });
    }
    for (const size of sizes) await keepFiguresOnce(size.driver, figuresBy, size.profile, size.count);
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
