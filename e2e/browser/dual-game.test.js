// The two-hand game in real Chromium: the lanes and the hit line are laid out
// as drawn, key taps on the audio clock are graded against each hand's notes,
// and the exit of an open-ended round hands the trials back. The game runs on a
// small test page bundled here from web/games/dual/testing/browserHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer } from '../lib/staticServer.js';
import { launchBrowser } from '../lib/browser.js';

const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));
let dir;
let server;
let browser;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'tempovia-dual-'));
  execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, 'games/dual/testing/browserHarness.tsx'), '--bundle', '--format=esm', '--jsx=automatic',
    '--define:process.env.NODE_ENV="production"', `--outdir=${dir}`, '--entry-names=harness',
  ], { stdio: 'pipe' });
  writeFileSync(join(dir, 'index.html'),
    '<!doctype html><html><head><link rel="stylesheet" href="/harness.css"></head>'
    + '<body><div id="root"></div><script type="module" src="/harness.js"></script></body></html>');
  server = await startStaticServer(dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test('lays out the lanes, grades key taps and hands back the trials', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.getByText('预备 4').waitFor({ timeout: 30_000 });

  const layout = await page.evaluate(() => {
    const box = (el) => el.getBoundingClientRect();
    const tracks = [...document.querySelectorAll('.dual-track')].map(box);
    const line = box(document.querySelector('.dual-hit-line'));
    const lineY = line.top + line.height * 0.8;
    return { tracks: tracks.map((t) => ({ top: t.top, height: t.height, left: t.left, width: t.width })), lineY, lineLeft: line.left, lineRight: line.right };
  });
  assert.equal(layout.tracks.length, 2);
  const [left, right] = layout.tracks;
  assert.ok(left.height > 100, `track height ${left.height}`);
  assert.ok(Math.abs(left.top - right.top) < 1 && right.left > left.left + left.width - 1, 'lanes side by side');
  assert.ok(Math.abs(layout.lineY - (left.top + left.height * 0.8)) < 2, 'hit line at 80 % of the track');
  assert.ok(layout.lineLeft <= left.left + 1 && layout.lineRight >= right.left + right.width - 1, 'hit line across both tracks');

  // 90 BPM: the first beat is 4 beats (2.667 s) after the audio starts; taps land on the next whole beats.
  await page.getByText('下一下').waitFor({ timeout: 30_000 });
  for (let i = 0; i < 4; i += 1) {
    await page.waitForFunction(() => {
      const palm = document.querySelector('.dual-pad.left .dual-palm');
      return palm?.getAttribute('data-phase') === 'strike';
    }, null, { timeout: 3000, polling: 'raf' });
    await page.keyboard.down('KeyA');
    await page.keyboard.up('KeyA');
    await page.waitForTimeout(200);
  }
  await page.getByRole('button', { name: '完成训练' }).click();
  const trials = await page.waitForFunction(() => window.__dual.trials, null, { timeout: 30_000 }).then((h) => h.jsonValue());
  const leftHits = trials.filter((t) => t.hand === 'left' && t.correct);
  assert.ok(leftHits.length >= 3, `left hits: ${JSON.stringify(trials.filter((t) => t.hand === 'left'))}`);
  for (const hit of leftHits) assert.ok(Math.abs(hit.timingErrorMs) <= 100, `error ${hit.timingErrorMs} ms`);
  assert.ok(trials.every((t) => t.inputSource === 'screen' || t.inputSource === 'none'));
  if (process.env.DUAL_SCREENSHOT) await page.screenshot({ path: process.env.DUAL_SCREENSHOT });
  assert.deepEqual(errors, []);
  await context.close();
});
