// The beat assessment in real Chromium: a full run tapped with the Space key
// on an audio clock running twice as fast as the page clock, its report, and
// the report's PDF export with the real html2canvas and jsPDF. The page is
// bundled here from web/assessment/testing/browserHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer } from '../lib/staticServer.js';
import { launchBrowser } from '../lib/browser.js';

const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));
const BEAT_MS = 60000 / 54;
let dir;
let server;
let browser;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'tempovia-assessment-'));
  execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, 'assessment/testing/browserHarness.tsx'), '--bundle', '--format=esm', '--jsx=automatic',
    '--splitting', '--define:process.env.NODE_ENV="production"', '--loader:.svg=file', '--loader:.png=file', '--public-path=/',
    `--outdir=${dir}`,
  ], { stdio: 'pipe' });
  writeFileSync(join(dir, 'index.html'), '<!doctype html><html><head><meta charset="utf-8">'
    + '<link rel="stylesheet" href="/browserHarness.css"></head>'
    + '<body><div id="root"></div><script type="module" src="/browserHarness.js"></script></body></html>');
  server = await startStaticServer(dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test('a full keyboard assessment is recorded, reported and exported as a three-page PDF', { timeout: 150000 }, async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.getByRole('button', { name: '开始评估' }).click();
  await page.getByText('先听节拍').waitFor();

  // One press per target, asked for 400 ms of timeline before it, so a slow key round trip (up to
  // about 400 ms of page clock) still lands in its beat slot; every other target is
  // skipped after the first ten.
  const tapped = [];
  for (let k = 0; k < 54; k += 1) {
    if (k >= 10 && k % 2 === 1) continue;
    const at = (k + 0.5) * BEAT_MS - 400;
    await page.waitForFunction((t) => window.__assessment.timeline() >= t, at, { polling: 'raf' });
    await page.keyboard.press('Space');
    tapped.push(k);
  }
  await page.getByText('节拍评估报告').waitFor({ timeout: 30000 });

  const record = await page.evaluate(() => window.__assessment.record);
  const data = record.rhythmAssessment;
  assert.equal(data.status, 'completed');
  assert.equal(data.elapsedMs, 60000);
  assert.equal(data.inputMode, 'keyboard');
  assert.equal(data.taps.length, tapped.length);
  const counted = record.trials.filter((t) => t.inputSource === 'keyboard' && !t.extraTap);
  assert.deepEqual(counted.map((t) => Math.round((t.expectedAtMs / BEAT_MS) - 0.5)), tapped);
  for (const trial of counted) assert.ok(trial.timingErrorMs >= -400 && trial.timingErrorMs < 555, `error ${trial.timingErrorMs}`);
  assert.equal(record.trials.filter((t) => t.inputSource === 'none').length, 54 - tapped.length);

  await page.getByRole('button', { name: '逐拍记录' }).click();
  await page.getByRole('dialog', { name: '逐拍记录' }).waitFor();
  await page.keyboard.press('Escape');

  const downloading = page.waitForEvent('download', { timeout: 60000 });
  await page.getByRole('button', { name: '导出 PDF' }).click();
  const download = await downloading;
  assert.match(download.suggestedFilename(), /^节拍评估报告-测试学员-\d{4}-\d{2}-\d{2}-\d{2}-\d{2}\.pdf$/);
  const bytes = readFileSync(await download.path());
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  assert.ok(bytes.length > 20000, `PDF of ${bytes.length} bytes`);
  const pages = bytes.toString('latin1').match(/\/Type \/Page[^s]/g) ?? [];
  assert.equal(pages.length, 3);
  await page.getByText('PDF 已开始下载。').waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});
