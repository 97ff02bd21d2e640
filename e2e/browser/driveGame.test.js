import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStaticServer } from '../lib/staticServer.js';
import { launchBrowser, openApp } from '../lib/browser.js';

let server;
let browser;
before(async () => {
  server = await startStaticServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

/** Share of canvas pixels that are not the plain background. */
function paintedShare(page) {
  return page.locator('canvas.drive-scene').first().evaluate((canvas) => {
    const ctx = canvas.getContext('2d');
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    let painted = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 200) painted += 1;
    return painted / (data.length / 4);
  });
}

test('the drive card opens the game, a run drives and its record reaches the result view', async () => {
  const { page, errors, context } = await openApp(browser, server.url);
  await page.getByRole('checkbox').check();
  await page.click('.lg-go');
  await page.getByRole('button', { name: '注册', exact: true }).click();
  await page.getByLabel('姓名或昵称').fill('李老师');
  await page.getByLabel('手机号码').fill('13800000002');
  await page.getByLabel('登录密码').fill('12345678');
  await page.getByLabel('确认密码').fill('12345678');
  await page.getByRole('button', { name: '注册并登录' }).click();
  await page.getByRole('heading', { name: '建立训练对象' }).waitFor();
  await page.getByRole('textbox', { name: '姓名' }).fill('小明');
  await page.getByLabel('出生年份').pressSequentially('2016');
  await page.keyboard.type('03');
  await page.keyboard.type('15');
  await page.getByRole('radio', { name: '男' }).click();
  await page.getByRole('button', { name: '保存并开始训练' }).click();
  await page.getByRole('heading', { name: '让动作跟上节拍' }).waitFor();

  // No settings page in between: the game's own ready screen with its preview.
  await page.getByRole('button', { name: /节奏驾车/ }).click();
  await page.getByRole('region', { name: '节奏驾车准备' }).waitFor();
  await page.waitForTimeout(300);
  assert.ok((await paintedShare(page)) > 0.05, 'the preview road is drawn');
  if (process.env.DRIVE_SCREENSHOT_READY) {
    await page.getByRole('button', { name: '挑战' }).click();
    await page.getByRole('button', { name: '按拍换道' }).click();
    await page.waitForTimeout(200);
    await page.screenshot({ path: process.env.DRIVE_SCREENSHOT_READY });
    await page.getByRole('button', { name: '入门' }).click();
    await page.getByRole('button', { name: '自主驾车' }).click();
  }

  await page.getByRole('button', { name: '开始驾车 →' }).click();
  await page.waitForFunction(() => document.querySelector('.drive-game')?.dataset.countdown === '0', null, { timeout: 30_000 });
  await page.getByRole('button', { name: '拍一下 · 换道' }).click();
  await page.waitForFunction(() => Number(document.querySelector('.drive-game')?.dataset.laneLeft) === 1, null, { timeout: 30_000 });
  await page.waitForFunction(() => Number(document.querySelector('.drive-game')?.dataset.trialCount) >= 1, null, { timeout: 30_000 });
  const seed = await page.locator('.drive-game').getAttribute('data-seed');
  if (process.env.DRIVE_SCREENSHOT) await page.screenshot({ path: process.env.DRIVE_SCREENSHOT });

  await page.getByRole('button', { name: '■ 结束训练' }).click();
  await page.getByText('主动结束，成绩已记录', { exact: true }).waitFor();
  const saved = await page.evaluate(() => {
    const auth = JSON.parse(localStorage.getItem('corvina-auth-v1'));
    const data = JSON.parse(localStorage.getItem(`velora-data-v1:${auth.currentAccountId}`));
    return data.sessions[0];
  });
  assert.equal(saved.task, 'rhythmDrive');
  assert.equal(saved.protocolVersion, 'rhythm-drive-v2');
  assert.equal(saved.endReason, 'stopped');
  assert.equal(String(saved.driveConfig.seed), seed);
  assert.ok(saved.trials.length >= 1);
  assert.equal(saved.bpm, undefined);
  assert.deepEqual(errors, []);
  await context.close();
});
