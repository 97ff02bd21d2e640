// Beat rounds played in the desktop window without the history read: the
// result compares each round with the figures kept beside the log, and the
// records view shows the totals kept beside it (made while home is up) with
// the rounds since, opening a round's record alone.
// What both show is what they show with the whole history read. The log and
// the figures beside it gain a line a round.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, inPage, openApp, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps, SECOND_BEAT } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { accountFolder, COUNT, openWithDamagedLine, seedPeopleAccount, setAsideFiles, WAIT_MS } from '../lib/damagedLineAccount.js';

const suite = useDesktopSuite({ prepare: (profile) => seedPeopleAccount(profile) });

const BEAT_GAME = "//button[contains(normalize-space(), '节拍命中')]";
const RESULT = "//*[contains(normalize-space(), '这个游戏第 ')]";
const linesOf = (name) => {
  const path = join(accountFolder(suite.profile), name);
  return existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter(Boolean) : [];
};

/** What the result view says of the round: its count, headline, comparisons, trend and badges. */
async function resultShown(app) {
  await pageSteps(app, WAIT_MS).find(RESULT);
  const run = await inPage(
    app,
    `return ['.rs-head-count', '.rs-hero', '.rs-trend'].map((css) => document.querySelector(css)?.textContent ?? null)
       .concat(String(document.querySelectorAll('.rs-trend svg *').length));`,
  );
  assert.ok(run.ok, run.error);
  return run.value;
}

const RECORDS = "//h1[normalize-space()='训练记录']";
const TABS = ['各游戏', '最近训练', '评估', '勋章'];

/** Every text of the records view: its totals, the stage comparison, and each tab's rows. */
async function recordsShown(app) {
  const steps = pageSteps(app, WAIT_MS);
  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find(RECORDS);
  const shown = [];
  for (const tab of TABS) {
    await steps.click(`//button[@role='tab'][starts-with(normalize-space(), '${tab}')]`);
    const run = await inPage(app, "return ['.rr-head', '.rr-stage', '.rr-tabs', '.rr-panel'].map((css) => document.querySelector(css)?.textContent ?? null);");
    assert.ok(run.ok, run.error);
    shown.push(run.value);
  }
  return shown;
}

/** The result of a game's newest round, opened from the records view's games tab; back to the records after. */
async function gameRoundShown(app, title) {
  const steps = pageSteps(app, WAIT_MS);
  await steps.click("//button[@role='tab'][starts-with(normalize-space(), '各游戏')]");
  await steps.click(`//button[contains(@class, 'rr-row')][contains(normalize-space(), '${title}')]`);
  const shown = await resultShown(app);
  await steps.clickButton('返回训练记录');
  await steps.find(RECORDS);
  return shown;
}

/** A free, untimed round of the beat game, once started: its second beat awaited, then finished. */
async function playRound(app) {
  const steps = pageSteps(app, WAIT_MS);
  await steps.find(SECOND_BEAT);
  await steps.clickButton('完成训练');
  return resultShown(app);
}

test('rounds and the records view without the history read work from the figures beside the log, as they do from the history', { timeout: 600_000 }, async () => {
  await openWithDamagedLine(suite, {
    // The records view reads the history whole; the figures are written beside the log after it.
    beforeRestart: async (app) => {
      const steps = pageSteps(app, WAIT_MS);
      await steps.click("//button[contains(normalize-space(), '训练记录')]");
      await steps.find("//h1[normalize-space()='训练记录']");
      await waitUntil(async () => linesOf('digests.jsonl').length === COUNT + 1, WAIT_MS, 'no figures were written beside the log');
    },
  });
  const steps = pageSteps(suite.app, WAIT_MS);
  const logBefore = linesOf('sessions.jsonl').length;

  // Home makes the records view's totals beside the log in the background; after the rounds below the records view adds only theirs.
  const totalsFile = join(accountFolder(suite.profile), 'records-checkpoint.json');
  const totalsCover = () => (existsSync(totalsFile) ? JSON.parse(readFileSync(totalsFile, 'utf8')).to : undefined);
  const logBytes = () => statSync(join(accountFolder(suite.profile), 'sessions.jsonl')).size;
  await waitUntil(async () => totalsCover() === logBytes(), WAIT_MS, 'home kept no totals beside the log');
  await recordsShown(suite.app);
  await steps.clickButton('‹ 返回');
  await steps.find(HOME);

  await steps.click(BEAT_GAME);
  await steps.click("//section[@aria-label='训练设置']//button[normalize-space()='自由练习']");
  await steps.clickButton('不限时');
  await steps.clickButton('开始训练');
  const first = await playRound(suite.app);
  await steps.clickButton('再来一次');
  const second = await playRound(suite.app);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');

  // Each round went into the log and its figures beside it.
  const log = linesOf('sessions.jsonl');
  const figures = linesOf('digests.jsonl');
  assert.equal(log.length, logBefore + 2);
  assert.equal(figures.length, COUNT + 3);
  assert.deepEqual(figures.slice(-2).map((line) => JSON.parse(line).digest.id), log.slice(-2).map((line) => JSON.parse(line).id));
  const count = (shown) => Number(/这个游戏第 (\d+) 次/.exec(shown[0])?.[1]);
  assert.equal(count(second), count(first) + 1);

  // The records view lists the rounds from the figures; the newest round opened there shows what its result showed.
  await steps.clickButton('返回首页');
  await steps.find(HOME);
  const fromFigures = await recordsShown(suite.app);
  await waitUntil(async () => totalsCover() === logBytes(), WAIT_MS, 'the totals beside the log did not take the new rounds');
  await steps.click("//button[@role='tab'][normalize-space()='最近训练']");
  await steps.click("(//button[contains(@class, 'rr-row')])[1]");
  assert.deepEqual(await resultShown(suite.app), second);
  await steps.clickButton('返回训练记录');
  await steps.find(RECORDS);
  // An older round, of the other game, is looked up further back in the log.
  const drumFromFigures = await gameRoundShown(suite.app, '节奏鼓阵');
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');

  // Without the figures the records view reads the whole history; it shows the same.
  await closeApp(suite.app);
  rmSync(join(accountFolder(suite.profile), 'digests.jsonl'));
  suite.app = await openApp(suite.driver.url);
  await pageSteps(suite.app, WAIT_MS).find(HOME);
  const fromHistory = await recordsShown(suite.app);
  assert.equal(setAsideFiles(suite.profile).length, 1, 'the damaged line was not set aside');
  assert.deepEqual(fromFigures, fromHistory);
  assert.deepEqual(drumFromFigures, await gameRoundShown(suite.app, '节奏鼓阵'));
});
