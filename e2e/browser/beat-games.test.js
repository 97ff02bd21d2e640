// The fruit and drum games in real Chromium: the drum's WebGL stage builds
// and draws, and a fruit round of screen taps finishes with its trials.
// The games run on a test page bundled from web/games/testing/beatGamesHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../lib/browser.js';
import { serveHarness } from '../lib/harness.js';

let harness;
let browser;

before(async () => {
  harness = await serveHarness('games/testing/beatGamesHarness.tsx');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await harness?.close();
});

async function open(query) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${harness.url}/?${query}`);
  return { context, page, errors };
}

/** Taps every `everyMs` until the round is over. */
async function tapUntilFinished(page, everyMs, tap = () => page.keyboard.press('Space')) {
  for (let i = 0; i < 40; i += 1) {
    if (await page.evaluate(() => window.__harness.finished !== null)) return;
    await tap();
    await page.waitForTimeout(everyMs);
  }
  await page.waitForFunction(() => window.__harness.finished !== null, null, { timeout: 15000, polling: 100 });
}

test('drum: the three-dimensional stage builds and draws, and the pause dialog leaves the round', async () => {
  const { context, page, errors } = await open('game=drum&bpm=120&duration=0');
  // software WebGL draws only a few frames a second here, so poll on a timer rather than on frames
  await page.waitForFunction(() => document.querySelector('.drum-rhythm-game canvas.drum-stage-canvas') !== null, null, {
    timeout: 20000, polling: 100,
  });
  assert.equal(await page.locator('.drum-stage.flat').count(), 0);
  const size = await page.evaluate(() => {
    const canvas = document.querySelector('canvas.drum-stage-canvas');
    return [canvas.width, canvas.height];
  });
  assert.ok(size[0] >= 1280 && size[1] >= 720, `canvas ${size}`);
  // the drawn stage is a picture, not one flat colour
  const picture = await page.screenshot({ clip: { x: 320, y: 200, width: 640, height: 400 }, timeout: 20000 });
  assert.ok(picture.length > 20000, `stage picture of ${picture.length} bytes`);
  await page.keyboard.press('Escape');
  await page.getByRole('button', { name: '放弃本局并返回' }).click({ timeout: 20000 });
  assert.equal(await page.evaluate(() => window.__harness.cancelled), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('fruit: waves fly, a tap on the track cuts, and the round is recorded', async () => {
  const { context, page, errors } = await open('game=fruit&bpm=90&duration=4');
  await page.waitForSelector('.fruit-rhythm-game .flying-fruit', { timeout: 15000 });
  assert.ok((await page.locator('.flying-fruit').count()) >= 2);
  await tapUntilFinished(page, 667, () => page.click('.fruit-track'));
  const { trials } = await page.evaluate(() => window.__harness.finished);
  assert.equal(trials.length, 6);
  assert.ok(trials.some((t) => t.inputSource === 'screen'));
  assert.deepEqual(errors, []);
  await context.close();
});
