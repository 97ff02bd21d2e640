// Small ways through the real window: a fresh install's failed sign-in points
// to registering, Escape closes the ☰ menu and the settings drawer, and a
// record opened from the records list leads back to it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, error, Key } from 'selenium-webdriver';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { playBeatRound } from '../lib/desktopFlows.js';
import { acceptAgreement, clickButton, fieldLabelled, POLL_MS, waitForShown } from '../lib/desktopPage.js';

const suite = useDesktopSuite();
const WAIT_MS = 30_000;

const escape = () => suite.app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
const shown = (css) => suite.app.findElements(By.css(css)).then(async (found) => found.length > 0 && found[0].isDisplayed());

test('a fresh install, the menu, the drawer and the way back to the records', { timeout: 180_000 }, async () => {
  const { app } = suite;
  await acceptAgreement(app);
  await waitForShown(app, '.auth-form label', { text: '手机号码' });
  await fieldLabelled(app, '手机号码').sendKeys('13800000001');
  await fieldLabelled(app, '登录密码').sendKeys('12345678');
  await app.findElement(By.css('.auth-submit')).click();
  await waitForShown(app, '.auth-error', { text: '还没有账号，请先点「注册」', ms: WAIT_MS });

  // the phone and password typed for signing in stay in the form: registering needs only the rest
  await (await waitForShown(app, '.auth-tabs button', { text: '注册' })).click();
  await waitForShown(app, '.auth-form label', { text: '姓名或昵称' });
  await fieldLabelled(app, '姓名或昵称').sendKeys('王老师');
  await fieldLabelled(app, '确认密码').sendKeys('12345678');
  await app.findElement(By.css('.auth-submit')).click();
  await waitForShown(app, 'h1,h2', { text: '建立训练对象', ms: WAIT_MS });
  await fieldLabelled(app, '姓名').sendKeys('小红');
  await clickButton(app, '女');
  await clickButton(app, '保存并开始训练');
  await waitForShown(app, '.rp-home .rp-scenes button', { ms: WAIT_MS });

  // ☰ menu
  await (await waitForShown(app, '.rp-menu summary')).click();
  await app.wait(() => shown('.rp-menu-list'), WAIT_MS, 'the menu did not open', POLL_MS);
  await escape();
  await app.wait(async () => !(await shown('.rp-menu-list')), WAIT_MS, 'Escape left the menu open', POLL_MS);

  // settings drawer
  await clickButton(app, '节拍命中');
  const openDrawer = await waitForShown(app, '.rp-drawer-open');
  // on a loaded machine the settings can still move as their figures arrive, and a click aimed before lands beside the button
  await app.wait(async () => {
    if (await shown('.rp-drawer')) return true;
    await openDrawer.click().catch((failure) => {
      if (!(failure instanceof error.ElementClickInterceptedError)) throw failure;
    });
    return false;
  }, WAIT_MS, 'the drawer did not open', POLL_MS);
  await escape();
  await app.wait(async () => !(await shown('.rp-drawer')), WAIT_MS, 'Escape left the drawer open', POLL_MS);

  // a round, then its record opened from the records list, and back
  await clickButton(app, '‹ 返回');
  await playBeatRound(app);
  await waitForShown(app, '.rs-page', { ms: 60_000 });
  const fromRound = await app.findElement(By.css('.rs-actions')).getText();
  assert.doesNotMatch(fromRound, /返回训练记录/, 'a round just played has no records list to go back to');
  await clickButton(app, '返回首页');
  await clickButton(app, '训练记录', { ms: WAIT_MS });
  await (await waitForShown(app, '.rr-view .rr-row', { ms: WAIT_MS })).click();
  await clickButton(app, '返回训练记录', { ms: WAIT_MS });
  await waitForShown(app, '.rr-view', { ms: WAIT_MS });
});
