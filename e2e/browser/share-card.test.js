// The result view's share card in real Chromium: pressing "分享卡" must save a
// 1080 x 1920 PNG (a download in a plain browser) whose pixels show the card,
// not a blank image. The view runs on a test page bundled from
// web/app/result/testing/browserHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launchBrowser } from '../lib/browser.js';
import { serveHarness } from '../lib/harness.js';
import { assertShowsShareCard, pngPixelStats } from '../lib/pngPixels.js';

let harness;
let browser;

before(async () => {
  harness = await serveHarness('app/result/testing/browserHarness.tsx');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await harness?.close();
});

test('the share card is saved as a PNG that shows the card', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(harness.url);
  await page.getByRole('button', { name: '分享卡' }).waitFor();
  assert.equal(await page.evaluate(() => document.fonts.check('120px "Noto Sans CJK SC"', '小明同学')), true);

  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 30000 }),
    page.getByRole('button', { name: '分享卡' }).click(),
  ]);
  assert.equal(download.suggestedFilename(), '小明同学-节拍命中-3月3日.png');
  const bytes = await readFile(await download.path());
  assert.ok(bytes.length > 20000, `PNG of ${bytes.length} bytes`);
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  assert.equal(bytes.readUInt32BE(16), 1080);
  assert.equal(bytes.readUInt32BE(20), 1920);
  await page.getByText('已保存，可以发给家长').waitFor();

  assertShowsShareCard(await page.evaluate(pngPixelStats, bytes.toString('base64')));
  assert.deepEqual(errors, []);
  await context.close();
});
