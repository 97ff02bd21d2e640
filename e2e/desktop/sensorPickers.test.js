// The sensor pickers in the real window on a machine without Bluetooth or a
// USB wrist sensor: each says in Chinese what is missing and what to do, the
// host's own words go to the log, and with the USB sensor chosen the
// assessment says the sensor is missing, also after trying again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { APP_ORIGIN, inPage, waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';
import { contrastFailures } from '../lib/viewChecks.js';

const suite = useDesktopSuite({ consoleLines: true });
const WAIT_MS = 30_000;

/** Words of the system's own (Latin letters) have no place in what a user reads; USB is the sensor's name. */
const assertPlainChinese = (text) => assert.doesNotMatch(text.replace(/USB/g, ''), /[A-Za-z]{3,}/, `shown: ${text}`);

/** The error line of a picker once it shows: what is missing and what to do, in Chinese. */
async function pickerMessage(css) {
  const line = await waitForShown(suite.app, css, { ms: WAIT_MS });
  const text = (await line.getText()).trim();
  assert.match(text, /蓝牙/);
  assert.match(text, /请/, 'it says what to do');
  assertPlainChinese(text);
}

/** Every text of a picker, its buttons' included, readable on the picker's own surface. */
async function assertReadable(css) {
  const answer = await inPage(suite.app, `return (${contrastFailures.toString()})(...args);`, css, '*', 4.5);
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(answer.value, [], `low contrast in ${css}: ${JSON.stringify(answer.value)}`);
}

async function home() {
  await suite.app.get(`${APP_ORIGIN}/`);
  await waitForApp(suite.app);
  await waitForShown(suite.app, '.rp-home .rp-scenes button');
}

test('the sensor pickers say what is missing without Bluetooth or a USB sensor', { timeout: 180_000 }, async () => {
  const { app } = suite;
  await signUpWithParticipant(app, '小红');

  // two-hand settings drawer
  await clickButton(app, '双手节奏基本功');
  await (await waitForShown(app, '.rp-drawer-open')).click();
  await pickerMessage('.dual-device-picker .ddp-error');
  await assertReadable('.dual-device-picker');
  // the host's words were kept in the log, not lost
  await app.wait(() => suite.console.some((line) => line.includes('设备错误：')), WAIT_MS, 'the host text was not logged');

  // drive settings dialog, two-hand mode
  await home();
  await app.executeScript("localStorage.setItem('cv-rhythm-drive-settings-v2', JSON.stringify({ mode: 'dual' }));");
  await clickButton(app, '节奏驾车');
  await clickButton(app, '更多设置', { ms: WAIT_MS });
  await (await waitForShown(app, '.drive-dialog-devices summary')).click();
  await pickerMessage('.drive-dialog-devices .ddp-error');

  // assessment: Bluetooth wrist sensor, then the USB one
  await home();
  await clickButton(app, '开始节拍评估');
  await (await waitForShown(app, '.rhythm-assessment-page summary', { text: '更多设置' })).click();
  await app.findElement(By.css('select[aria-label="评估输入方式"] option[value="wrist"]')).click();
  await clickButton(app, '连接腕部设备', { ms: WAIT_MS });
  await pickerMessage('.bwp-error');
  await assertReadable('.bwp-menu');
  // the trigger closes the picker's menu again
  await (await waitForShown(app, '.rhythm-device-trigger')).click();

  await app.findElement(By.css('select[aria-label="腕带连接方式"] option[value="usb"]')).click();
  const footer = await waitForShown(app, '.rhythm-assessment-footer [role=status]', { text: '没有找到 USB 腕带', ms: WAIT_MS });
  assertPlainChinese(await footer.getText());
  const start = await app.findElement(By.xpath("//button[normalize-space()='开始评估']"));
  assert.equal(await start.isEnabled(), false);
  // trying again at once finds no sensor either, and says so
  await clickButton(app, '连接设备');
  await waitForShown(app, '.rhythm-assessment-footer [role=status]', { text: '没有找到 USB 腕带' });
  assert.equal(await start.isEnabled(), false);
});
