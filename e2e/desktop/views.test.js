// Every view of the desktop program and every game's first scene, as a new
// user meets them in the real window: each renders without a console error or
// a failed load, its window screenshot is not blank (and is kept under
// build/screenshots for reviewers), and every visible text has a contrast of
// at least 4.5:1 computed from the computed styles. Where a fault
// was seen in the window, its pixels are checked too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { By } from 'selenium-webdriver';
import { APP_ORIGIN, BINARY, inPage, waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { acceptAgreement, fieldLabelled, submitRegistration, waitForShown } from '../lib/desktopPage.js';
import { storeAssessments } from '../lib/storedAssessment.js';
import { canvasHues, canvasSpreads, contrastFailures, imageVariety, settle } from '../lib/viewChecks.js';

const suite = useDesktopSuite({ consoleLines: true });
const SCREENSHOTS = join(dirname(BINARY), 'screenshots');
// every element of the view: each one's own text, in view, is checked once
const TEXTS = '*';
const MIN_CONTRAST = 4.5;

const run = async (fn, ...args) => {
  const answer = await inPage(suite.app, `return await (${fn.toString()})(...args);`, ...args);
  assert.equal(answer.ok, true, answer.error);
  return answer.value;
};
const clickText = async (css, text) => (await waitForShown(suite.app, css, { text })).click();
const clickCss = async (css) => (await waitForShown(suite.app, css)).click();

async function home() {
  await suite.app.get(`${APP_ORIGIN}/`);
  await waitForApp(suite.app);
  await waitForShown(suite.app, '.rp-home .rp-scenes button');
}

/** From home, the scene card of `title`. */
async function openScene(title) {
  await home();
  await clickText('.rp-scenes button', title);
}

/** From home, a game's first scene: its card, then the settings' start button where there is one. */
async function openGame(title) {
  await openScene(title);
  // A first view past home reads the training records first.
  // asked in the page: a collected node handle can go stale while the loading block is swapped
  await suite.app.wait(() => suite.app.executeScript("return document.querySelector('.rhythm-app-loading') === null;"), 60_000, 'the training records did not load');
  const settings = await suite.app.findElements(By.css('.rp-settings .rp-go'));
  if (settings.length > 0) await settings[0].click();
}

/** A round of the beat-hit game without an end, finished after its first beat: its result page. */
async function finishedRound() {
  await openScene('节拍命中');
  await clickText('.rp-settings button', '自由练习');
  await clickText('.rp-settings button', '不限时');
  await clickCss('.rp-settings .rp-go');
  // a round ended before its first beat is not saved: wait for the second beat begun
  await suite.app.wait(() => suite.app.executeScript(
    `return Array.from(document.querySelectorAll('[aria-label^="第 "]'))
       .some((el) => (parseInt(el.getAttribute('aria-label').slice(2), 10) || 0) >= 2);`,
  ), 30_000, 'no beat was counted');
  await clickText('.rp-sync-top button', '完成训练');
  await waitForShown(suite.app, '.rs-page');
}

// In order: each row starts where the one before it left the program.
const views = [
  { name: 'agreement', open: async () => {}, ready: '.lg-gate' },
  { name: 'sign-in', open: () => acceptAgreement(suite.app), ready: '.auth-screen' },
  {
    name: 'members-first',
    open: () => submitRegistration(suite.app, { name: '王老师', phone: '13800000001', password: '12345678' }),
    ready: '.rhythm-members-page',
  },
  {
    name: 'home',
    open: async () => {
      await fieldLabelled(suite.app, '姓名').sendKeys('小红');
      await clickText('[role=radio]', '女');
      await clickText('button', '保存并开始训练');
      await waitForShown(suite.app, '.rp-home');
      await storeAssessments(suite.app, suite.profile.root);
    },
    ready: '.rp-home .rp-scenes button',
    pixels: async () => {
      // the version badge covers no scene card, wherever the page is scrolled
      const covered = await suite.app.executeScript(
        `const badge = document.querySelector('.app-version-badge').getBoundingClientRect();
         return Array.from(document.querySelectorAll('.rp-scenes button')).map((card) => card.getBoundingClientRect())
           .filter((card) => card.left < badge.right && badge.left < card.right && card.top < badge.bottom && badge.top < card.bottom).length;`,
      );
      assert.equal(covered, 0, 'the version badge covers a scene card');
    },
  },
  { name: 'records', open: async () => clickText('.rp-home button', '训练记录'), ready: '.rr-view' },
  {
    name: 'assessment-report',
    open: async () => {
      await clickText('.rr-view button', '评估 1');
      await clickText('.rr-view button', '节拍评估');
    },
    ready: '.rar-life-card',
  },
  { name: 'leaderboard', open: async () => { await home(); await clickText('.rp-home button', '排行榜'); }, ready: '.lb-view' },
  {
    name: 'accounts',
    open: async () => {
      await home();
      await clickCss('.rp-menu summary');
      await clickText('.rp-menu button', '账号与机构');
    },
    ready: '.rhythm-accounts-page',
  },
  { name: 'members', open: async () => clickText('.rhythm-app-header button', '训练对象'), ready: '.rhythm-members-page .rhythm-member-list' },
  { name: 'assessment', open: async () => { await home(); await clickText('.rp-home button', '开始节拍评估'); }, ready: '.rhythm-assessment-main' },
  { name: 'settings', open: () => openScene('节拍命中'), ready: '.rp-settings .rp-go' },
  { name: 'settings-devices', open: () => clickCss('.rp-drawer-open'), ready: '.rp-drawer' },
  {
    name: 'settings-colour',
    open: () => openScene('毛球节拍'),
    ready: '.color-monster[data-fallback=false]',
    pixels: async () => {
      const spreads = await run(canvasSpreads, '.color-monster');
      assert.ok(spreads.length > 0, 'monsters are drawn');
      // a flat disc has no spread; fur has light and shade
      for (const spread of spreads) assert.ok(spread > 12, `monster fur spread ${spreads}`);
    },
  },
  { name: 'game-beat-hit', open: () => openGame('节拍命中'), ready: '.training-screen' },
  { name: 'game-continue', open: () => openGame('节拍消失'), ready: '.training-screen' },
  {
    name: 'game-drive',
    open: async () => {
      await home();
      await suite.app.executeScript("localStorage.setItem('cv-rhythm-drive-settings-v2', JSON.stringify({ mode: 'dual' }));");
      await openGame('节奏驾车');
    },
    ready: '.drive-ready canvas.drive-scene',
    pixels: async () => {
      await suite.app.wait(async () => (await run(canvasHues, '.drive-ready canvas.drive-scene')).blue > 200, 10_000, 'the blue car is not blue');
    },
  },
  { name: 'game-fruit', open: () => openGame('切水果'), ready: '.training-screen' },
  { name: 'game-drum', open: () => openGame('节奏鼓阵'), ready: '.training-screen canvas' },
  { name: 'game-basketball', open: () => openGame('投篮'), ready: '.rhythm-sports canvas' },
  { name: 'game-soccer', open: () => openGame('足球射门'), ready: '.rhythm-sports canvas' },
  { name: 'game-cannon', open: () => openGame('大炮射击'), ready: '.training-screen canvas' },
  { name: 'game-paintball', open: () => openGame('彩弹射击'), ready: '.training-screen canvas' },
  {
    name: 'game-colour',
    open: () => openGame('毛球节拍'),
    ready: '.color-game .color-monster[data-fallback=false]',
  },
  { name: 'game-dual', open: () => openGame('双手节奏基本功'), ready: '.guided-dual' },
  {
    name: 'result',
    open: finishedRound,
    ready: '.rs-page',
  },
  { name: 'sports-preview', open: async () => suite.app.get(`${APP_ORIGIN}/sports-scene-preview`), ready: '.sports-scene-preview canvas' },
];

// WebKit's console lines: "CONSOLE <source> <level> text" or "<address>:<line>:<column>: CONSOLE <level> text"
const consoleErrors = (from) => suite.console.slice(from).filter((line) => /CONSOLE (\S+ )?ERROR\b/.test(line));

for (const view of views) {
  test(`${view.name} renders cleanly with readable text`, { timeout: 120_000 }, async () => {
    const seen = suite.console.length;
    await view.open();
    await waitForShown(suite.app, view.ready);
    await run(settle);
    const shot = await suite.app.takeScreenshot();
    mkdirSync(SCREENSHOTS, { recursive: true });
    writeFileSync(join(SCREENSHOTS, `${view.name}.png`), Buffer.from(shot, 'base64'));
    const variety = await run(imageVariety, shot);
    assert.ok(variety.colours > 30 && variety.spread > 8, `blank window: ${JSON.stringify(variety)}`);
    await view.pixels?.();
    // a text caught as it changes (a count's next number popping in) is judged once it has come to rest
    let failures;
    await suite.app.wait(async () => {
      failures = await run(contrastFailures, '#root', TEXTS, MIN_CONTRAST);
      return failures.length === 0;
    }, 10_000).catch(() => {});
    assert.deepEqual(failures, [], `low contrast: ${JSON.stringify(failures)}`);
    assert.deepEqual(consoleErrors(seen), []);
  });
}

test('the window names only fonts this system has', async () => {
  await home();
  const fonts = await suite.app.executeScript(
    'return [document.documentElement.dataset.platform, getComputedStyle(document.body).fontFamily];',
  );
  assert.deepEqual(fonts, ['desktop', 'system-ui, "Noto Sans CJK SC", "Noto Color Emoji", sans-serif']);
  // The result view laid out out of sight for those fonts is gone again.
  await suite.app.wait(() => suite.app.executeScript("return document.querySelector('.result-view-primer') === null;"), 30_000,
    'the result view drawn out of sight stayed');
});

test('going home from a scrolled result page starts at the top', async () => {
  await finishedRound();
  await suite.app.executeScript('window.scrollTo(0, document.body.scrollHeight);');
  await clickText('button', '返回首页');
  await waitForShown(suite.app, '.rp-home');
  assert.equal(await suite.app.executeScript('return window.scrollY;'), 0);
});

test('a ball-sport round can be paused during its count and redraws its stage when resized while paused', async () => {
  await openGame('投篮');
  await waitForShown(suite.app, '.rhythm-sports .countdown');
  // nothing covers the pause button while the count runs
  const onTop = await suite.app.executeScript(
    `const button = document.querySelector('.rhythm-sports-pause');
     const box = button.getBoundingClientRect();
     return !!document.querySelector('.rhythm-sports .countdown') && button.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));`,
  );
  assert.equal(onTop, true, 'the pause button is under the count');
  // the left edge of the stage, beside the pause card: the court under the dimmed layer
  const stageEdge = [0.02, 0.3, 0.2, 0.9];
  let before;
  await suite.app.wait(async () => {
    before = await run(imageVariety, await suite.app.takeScreenshot(), stageEdge);
    return before.colours > 3 && before.spread > 2;
  }, 30_000, 'the stage was never drawn');
  await clickText('.rhythm-sports-pause', '暂停');
  await waitForShown(suite.app, '.adventure-pause[role=dialog]');
  const failures = await run(contrastFailures, '.adventure-pause', 'button:not(:disabled), h2', MIN_CONTRAST);
  assert.deepEqual(failures, [], `low contrast: ${JSON.stringify(failures)}`);
  const win = suite.app.manage().window();
  const { width, height } = await win.getRect();
  try {
    await win.setRect({ width: width - 160, height: height - 90 });
    await suite.app.wait(async () => (await suite.app.executeScript('return innerWidth;')) < width, 10_000, 'the window kept its size');
    // a resized canvas is cleared: without a redraw the stage stays a flat dark layer
    let shot;
    let after;
    await suite.app.wait(async () => {
      shot = await suite.app.takeScreenshot();
      after = await run(imageVariety, shot, stageEdge);
      return after.colours > 3 && after.spread > 2;
    }, 15_000).catch(() => assert.fail(`stage after the resize: ${JSON.stringify(after)} (before: ${JSON.stringify(before)})`));
    mkdirSync(SCREENSHOTS, { recursive: true });
    writeFileSync(join(SCREENSHOTS, 'game-basketball-paused-resized.png'), Buffer.from(shot, 'base64'));
  } finally {
    await win.setRect({ width, height });
  }
});
