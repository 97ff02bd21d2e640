// The colour and the drive round paused with Escape in the real window: both
// show the games' one pause dialog, each with the choices it allows, and
// continuing takes the dialog away.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton, POLL_MS, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';

const suite = useDesktopSuite();
const WAIT_MS = 30_000;

/** The shown pause dialog's name and button texts, or null while there is none. */
const pauseDialog = (app) =>
  app.executeScript(`
    const dialog = document.querySelector('.adventure-pause[role=dialog]');
    if (!dialog) return null;
    return {
      name: dialog.getAttribute('aria-label') ?? dialog.querySelector('h2').textContent,
      symbol: dialog.querySelector('.adventure-pause-symbol')?.textContent ?? '',
      buttons: [...dialog.querySelectorAll('button')].map((b) => b.textContent.trim()),
    };`);

/**
 * Presses Escape until the pause dialog shows. A loaded machine may pause a
 * round by itself first, and the drive's Escape also resumes; so one press,
 * then a look, never two presses on one state.
 */
async function pauseWithEscape(app) {
  return app.wait(async () => {
    const shown = await pauseDialog(app);
    if (shown) return shown;
    await app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    return app.wait(() => pauseDialog(app), 2_000, 'no dialog yet', POLL_MS).catch(() => null);
  }, WAIT_MS, 'Escape showed no pause dialog', POLL_MS);
}

const dialogGone = (app) =>
  app.wait(async () => (await pauseDialog(app)) === null, WAIT_MS, 'the pause dialog stayed', POLL_MS);

async function home(app) {
  await app.navigate().refresh();
  await waitForApp(app);
  await waitForShown(app, '*', { text: '让动作跟上节拍' });
}

test('a new teacher signs up with a participant', async () => {
  await signUpWithParticipant(suite.app, '小红');
});

test('the colour round pauses on Escape into the kit dialog, with its choices', { timeout: 120_000 }, async () => {
  const { app } = suite;
  await home(app);
  await clickButton(app, '毛球节拍');
  await clickButton(app, '开始训练');
  await clickButton(app, '开始练习');
  await waitForShown(app, '.color-game-pause:not([disabled])', { ms: WAIT_MS });

  const shown = await pauseWithEscape(app);
  assert.equal(shown.name, '练习已暂停');
  assert.equal(shown.symbol, 'Ⅱ');
  // no cue is judged yet, so there is nothing to save
  assert.deepEqual(shown.buttons, ['继续练习', '放弃本轮，返回设置']);
  await clickButton(app, '继续练习');
  await dialogGone(app);
});

test('the drive round pauses on Escape into the kit dialog, with its choices', { timeout: 120_000 }, async () => {
  const { app } = suite;
  await home(app);
  await clickButton(app, '节奏驾车');
  await clickButton(app, '开始驾车');
  await waitForShown(app, '.drive-game[data-running="true"]', { ms: WAIT_MS });

  const shown = await pauseWithEscape(app);
  assert.equal(shown.name, '已暂停');
  assert.equal(shown.symbol, 'Ⅱ');
  assert.deepEqual(shown.buttons, ['继续驾车', '结束并保存成绩', '设置']);
  // the footer's own pause and stop stand behind the modal dialog, not beside it
  const covered = await app.executeScript(`
    return [...document.querySelectorAll('.drive-footer button')].every((button) => {
      const box = button.getBoundingClientRect();
      const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return top !== null && top.closest('.adventure-pause') !== null;
    });`);
  assert.equal(covered, true, 'a footer button shows beside the pause dialog');
  await clickButton(app, '继续驾车');
  await dialogGone(app);
  await waitForShown(app, '.drive-game[data-paused="false"]', { ms: WAIT_MS });
});
