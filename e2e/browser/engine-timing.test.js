// The rhythm engine in real Chromium: taps injected at known offsets from the
// beats must be recorded within 1 ms of those offsets, and a key press must
// reach the engine with the key event's own time stamp. The engine runs on a
// small test page bundled here from web/engine/testing/browserHarness.tsx.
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
  dir = mkdtempSync(join(tmpdir(), 'tempovia-engine-'));
  execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, 'engine/testing/browserHarness.tsx'), '--bundle', '--format=esm', '--jsx=automatic',
    '--define:process.env.NODE_ENV="production"', '--loader:.css=empty', `--outfile=${join(dir, 'harness.js')}`,
  ], { stdio: 'pipe' });
  writeFileSync(join(dir, 'index.html'),
    '<!doctype html><html><body><div id="root"></div><script type="module" src="/harness.js"></script></body></html>');
  server = await startStaticServer(dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function openHarness() {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForFunction(() => window.__harness && window.__harness.handle().position > 0.2, null, { timeout: 15000 });
  return { context, page, errors };
}

// Farther than this between where the test and the tap's own reading place a beat, the mapping moved at the tap.
const MOVED_MS = 1;

test('taps at known offsets from the beats are recorded within 1 ms', async (t) => {
  const { context, page, errors } = await openHarness();
  const offsets = [0, 12, -37, 45, -80, 99, -140, 7, 180, -6, 23, -230];
  const results = await page.evaluate(async ([offsetList, MOVED_MS]) => {
    const h = window.__harness;
    const waitUntil = (t) => new Promise((done) => {
      const check = () => (performance.now() >= t ? done() : setTimeout(check, 1));
      check();
    });
    // One tap names the beat grid on the audio clock. Each later target is
    // taken from the clock mapping just before its tap, as the engine does,
    // so a re-estimated output timestamp moves both alike.
    const anchor = h.handle().tap(performance.now());
    const anchorAudio = h.perfToAudio(anchor.expectedAt);
    const beatSeconds = h.handle().intervalMs / 1000;
    const out = [];
    for (let i = 0; i < offsetList.length; i += 1) {
      const beat = anchor.index + 2 + i;
      const beatAudio = anchorAudio + (beat - anchor.index) * beatSeconds;
      await waitUntil(h.audioToPerf(beatAudio) + offsetList[i] - 4);
      // Spin the last few ms, re-reading the mapping, and tap in the same turn.
      let target = h.audioToPerf(beatAudio) + offsetList[i];
      while (performance.now() < target) target = h.audioToPerf(beatAudio) + offsetList[i];
      const hit = h.handle().tap(target);
      // The tap takes a reading of its own; on a loaded machine that one may
      // find the clock moved and the mapping started afresh.
      const moved = hit ? Math.abs(hit.expectedAt - (target - offsetList[i])) > MOVED_MS : false;
      out.push({ offset: moved ? target - hit.expectedAt : offsetList[i], moved, index: hit?.index, error: hit?.error });
    }
    await new Promise((done) => setTimeout(done, 100));
    const trials = h.handle().trials.filter((t) => t.inputSource === 'keyboard').slice(1);
    return { out, beats: out.map((o) => o.index), trialErrors: trials.map((t) => t.timingErrorMs) };
  }, [offsets, MOVED_MS]);
  // a tap is measured against the mapping in force at it; that may move once, never often
  const moved = results.out.filter((r) => r.moved);
  assert.ok(moved.length <= 1, `the clock mapping moved at ${moved.length} taps: ${JSON.stringify(results.out)}`);
  if (moved.length > 0) t.diagnostic(`the clock mapping moved at a tap: ${JSON.stringify(results.out)}`);
  results.out.forEach((r, i) => {
    assert.equal(r.index, results.out[0].index + i, `tap ${i} answered its own beat`);
    assert.ok(Math.abs(r.error - r.offset) <= 1, `offset ${r.offset} ms recorded as ${r.error} ms`);
  });
  assert.equal(results.trialErrors.length, offsets.length);
  results.trialErrors.forEach((e, i) => assert.ok(Math.abs(e - results.out[i].offset) <= 1, `trial ${i}: ${e} vs ${results.out[i].offset}`));
  assert.deepEqual(errors, []);
  await context.close();
});

test('a key press reaches the engine as a tap at the key event time stamp', async () => {
  const { context, page, errors } = await openHarness();
  await page.keyboard.press('Space');
  // one beat later, so the second press has an open beat of its own
  await page.waitForTimeout(500);
  await page.keyboard.press('Space');
  const seen = await page.evaluate(() => {
    const h = window.__harness;
    return { stamps: h.keyStamps, tapTimes: h.keyTapTimes, hitTimes: h.hits.map((x) => x.tapAt) };
  });
  assert.equal(seen.stamps.length, 2);
  assert.deepEqual(seen.tapTimes, seen.stamps);
  assert.deepEqual(seen.hitTimes, seen.stamps);
  assert.deepEqual(errors, []);
  await context.close();
});
