// The result view's share card in real Chromium: pressing "分享卡" must save a
// 1080 x 1920 PNG (a download in a plain browser) whose pixels show the card,
// not a blank image. The view runs on a test page bundled from
// web/app/result/testing/browserHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launchBrowser } from '../lib/browser.js';
import { serveHarness } from '../lib/harness.js';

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

/** Colour statistics of regions of a PNG, decoded by the page itself. */
function pixelStats(base64) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = () => reject(new Error('not a decodable image'));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const region = (y0, y1) => {
        const { data } = ctx.getImageData(0, y0, image.width, y1 - y0);
        let white = 0;
        let gold = 0;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) {
          const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
          if (r > 220 && g > 220 && b > 220) white += 1;
          if (r > 220 && g > 180 && g < 235 && b < 140) gold += 1;
          colours.add((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
        }
        return { white: white / (data.length / 4), gold: gold / (data.length / 4), colours: colours.size };
      };
      const corner = ctx.getImageData(1070, 1910, 1, 1).data;
      resolve({
        width: image.width,
        height: image.height,
        corner: [corner[0], corner[1], corner[2]],
        top: region(0, 700),
        hero: region(700, 1300),
        whole: region(0, 1920),
      });
    };
    image.src = `data:image/png;base64,${base64}`;
  });
}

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

  const stats = await page.evaluate(pixelStats, bytes.toString('base64'));
  assert.equal(stats.width, 1080);
  assert.equal(stats.height, 1920);
  // the dark blue ground of the card, not white or transparent black
  assert.ok(stats.corner[2] > stats.corner[0] && stats.corner[2] < 90, `corner ${stats.corner}`);
  // the organisation, kicker and the name in white and gold
  assert.ok(stats.top.white > 0.01, `white in the top: ${stats.top.white}`);
  assert.ok(stats.top.gold > 0.001, `gold in the top: ${stats.top.gold}`);
  // stars and the hero value
  assert.ok(stats.hero.white > 0.01 && stats.hero.gold > 0.005, `hero ${JSON.stringify(stats.hero)}`);
  assert.ok(stats.whole.colours > 200, `${stats.whole.colours} colours`);
  assert.deepEqual(errors, []);
  await context.close();
});
