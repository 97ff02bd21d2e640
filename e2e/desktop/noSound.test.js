// Without a sound output (no sound server, no sound card: "Unknown PCM
// default"), the real window says so before a round or the assessment
// starts, and the user may still go on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { APP_ORIGIN, inPage, waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';

const suite = useDesktopSuite();
const WAIT_MS = 30_000;
const NOTICE = '.cv-no-sound';

async function home() {
  await suite.app.get(`${APP_ORIGIN}/`);
  await waitForApp(suite.app);
  await waitForShown(suite.app, '.rp-home .rp-scenes button');
}

test('a missing sound output is told before a round and the assessment start', { timeout: 180_000 }, async (t) => {
  const { app } = suite;
  await signUpWithParticipant(app, '小红');
  const output = await inPage(app, "return await window.__HOST__.invoke('has_audio_output');");
  assert.equal(output.ok, true, output.error);
  if (output.value !== false) {
    t.skip('this machine has a sound output');
    return;
  }

  await clickButton(app, '节拍命中');
  const notice = await waitForShown(app, NOTICE, { text: '听不到节拍声', ms: WAIT_MS });
  assert.match(await notice.getText(), /请接上音箱或耳机/);
  // going on is still allowed
  await (await app.findElement(By.css('.rp-settings .rp-go'))).click();
  await waitForShown(app, '.training-screen', { ms: WAIT_MS });

  await home();
  await clickButton(app, '节奏驾车');
  await waitForShown(app, NOTICE, { text: '听不到节拍声', ms: WAIT_MS });

  await home();
  await clickButton(app, '开始节拍评估');
  await waitForShown(app, NOTICE, { text: '评估结果不可信', ms: WAIT_MS });
  const start = await app.findElement(By.xpath("//button[normalize-space()='开始评估']"));
  assert.equal(await start.isEnabled(), true, 'the user may still start');
});
