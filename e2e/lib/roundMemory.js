// Rounds played one after another in one program run, home to home, and the
// web process's resident memory read between them: for the check that a round
// leaves nothing behind once it is over.
import { readFileSync } from 'node:fs';
import { By, error, Key } from 'selenium-webdriver';
import { clickButton, POLL_MS, waitForShown } from './desktopPage.js';
import { HOME } from './desktopFlows.js';
import { webProcesses } from './processTree.js';

const ROUND_WAIT_MS = 60_000;
const COLLECT_WAIT_MS = 120_000;
const SETTLE_POLL_MS = 1_000;

/** The games whose rounds draw a WebGL scene, and one that draws in two dimensions. */
export const sceneGames = [
  { name: 'drum', card: '节奏鼓阵' },
  { name: 'cannon', card: '大炮射击' },
  { name: 'paintball', card: '彩弹射击' },
  { name: 'basketball', card: '投篮' },
  { name: 'football', card: '足球射门' },
];
export const flatGame = { name: 'fruit', card: '切水果' };

/** The resident memory, in MiB, of the program's web processes below the driver `root`. */
export function webResidentMb(root) {
  let kb = 0;
  for (const web of webProcesses(root)) {
    try {
      const line = readFileSync(`/proc/${web.pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m);
      kb += line ? Number(line[1]) : 0;
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

// A page at rest allocates next to nothing, and its collector may then wait
// for minutes: each look makes about 2 MB of short-lived arrays to bring the
// next collection on (that little is left over as garbage).
const COLLECTED = `
  const made = [];
  for (let i = 0; i < 256; i += 1) made.push(new Array(1024).fill(i));
  return made.length > 0 && window.__collectionMark.deref() === undefined;`;

/**
 * The web process's resident memory once the page's heap has been collected
 * since the call, and the freed pages have gone back: what the rounds left
 * behind, without the garbage the last save and result view made a moment
 * ago, which a collection frees anyway. A weak reference made now is cleared
 * by the first collection after it.
 */
export async function settledResidentMb(app, root) {
  await app.executeScript('window.__collectionMark = new WeakRef({});');
  await app.wait(() => app.executeScript(COLLECTED), COLLECT_WAIT_MS, 'the page\'s heap was never collected', POLL_MS);
  // the allocator hands the freed pages back a moment after the collection
  let last = Infinity;
  return app.wait(() => {
    const now = webResidentMb(root);
    const shrinking = last - now >= 1;
    last = now;
    return !shrinking && now;
  }, COLLECT_WAIT_MS, 'the web process never stopped shrinking', SETTLE_POLL_MS);
}

/** The beats an untimed round has begun, from its counter, or -1 before it shows. */
const beatsBegun = (app) =>
  app.executeScript("const label = document.querySelector('.rp-beats')?.getAttribute('aria-label') ?? ''; const m = label.match(/^第 (\\d+) 拍$/); return m ? Number(m[1]) : -1;");

/**
 * The buttons named `text`, or null while the page swaps them: WebKitWebDriver
 * then reports a node it was collecting as stale, and the next poll looks again.
 */
async function buttonsNamed(app, text) {
  try {
    return await app.findElements(By.xpath(`//button[normalize-space()='${text}']`));
  } catch (failure) {
    if (failure instanceof error.StaleElementReferenceError) return null;
    throw failure;
  }
}

/**
 * One free, untimed round of `game` from the home view: a Space press every
 * beat or so for `beats` beats, ended from the pause dialog, saved, and back
 * at home.
 */
export async function playRoundHomeToHome(app, game, { beats = 6 } = {}) {
  await waitForShown(app, '*', { text: '让动作跟上节拍' });
  await clickButton(app, game.card);
  await clickButton(app, '自由练习');
  await clickButton(app, '90 BPM');
  await clickButton(app, '不限时');
  await clickButton(app, '初级');
  // a notice about sound may show up a moment later and move the start button: press until the round opens
  await app.wait(async () => {
    const start = await buttonsNamed(app, '开始训练');
    if (start === null) return false;
    if (start.length === 0) return true;
    await start[0].click().catch(() => {});
    return false;
  }, ROUND_WAIT_MS, `${game.name} did not start`, POLL_MS);
  for (let beat = 1; beat <= beats; beat += 1) {
    await app.wait(async () => {
      // a loaded machine may stall a frame long enough for the round to pause itself; a user goes on
      const resume = await buttonsNamed(app, '继续训练');
      if (resume?.length > 0) await resume[0].click().catch(() => {});
      return (await beatsBegun(app)) >= beat;
    }, ROUND_WAIT_MS, `beat ${beat} of ${game.name} did not come`, POLL_MS);
    await app.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
  }
  await app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await clickButton(app, '结束并保存本次练习');
  await waitForShown(app, 'button', { text: '返回首页', ms: ROUND_WAIT_MS });
  await clickButton(app, '返回首页');
  await app.wait(async () => (await app.findElements(By.xpath(HOME))).length > 0, ROUND_WAIT_MS, 'home did not come back', POLL_MS);
}
