// Both built-in games in real Chromium, played with the Space key at known
// offsets from their beats: the trials they finish with must carry those
// offsets as timing errors. The games run on a test page bundled from
// web/app/builtin/testing/browserHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../lib/browser.js';
import { pressSpaceAt, serveHarness, waitUntilEpoch } from '../lib/harness.js';

let harness;
let browser;

before(async () => {
  harness = await serveHarness('app/builtin/testing/browserHarness.tsx');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await harness?.close();
});

/** Plays one round: taps[k] is the offset (ms) from beat k, or null to leave it. */
async function play(query, taps, during = async () => undefined) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await context.newCDPSession(page);
  await page.goto(`${harness.url}/?${query}`);
  await page.waitForFunction(() => window.__harness.beatAt(0) !== null, null, { timeout: 15000 });
  const beatEpoch = (k) => page.evaluate((n) => performance.timeOrigin + window.__harness.beatAt(n), k);
  for (let k = 0; k < taps.length; k += 1) {
    if (taps[k] === null) continue;
    // the audio clock's mapping to the page clock is read again shortly before each press
    await waitUntilEpoch((await beatEpoch(k)) + taps[k] - 150);
    const at = (await beatEpoch(k)) + taps[k];
    await waitUntilEpoch(at);
    await pressSpaceAt(cdp, at);
    await during(page, k);
  }
  await page.waitForFunction(() => window.__harness.finished !== null, null, { timeout: 15000 });
  const result = await page.evaluate(() => ({ finished: window.__harness.finished, stamps: window.__harness.keyStamps }));
  await context.close();
  return { ...result, errors };
}

/**
 * Each answered trial's error is its key stamp minus its beat to the ms, and
 * the intended offset within the jitter of Chromium's audio output clock
 * (on a loaded machine its mapping to the page clock was seen to move by up to about 20 ms).
 */
function checkAnswered(trials, stamps, offsets) {
  const answered = trials.filter((t) => t.inputSource !== 'none');
  assert.equal(answered.length, offsets.length);
  answered.forEach((t, i) => {
    assert.equal(t.inputSource, 'keyboard');
    assert.ok(Math.abs(t.timingErrorMs - (stamps[i] - t.expectedAtMs)) <= 1, `trial ${i}: ${t.timingErrorMs} vs stamp ${stamps[i] - t.expectedAtMs}`);
    assert.ok(Math.abs(t.timingErrorMs - offsets[i]) <= 25, `trial ${i}: ${t.timingErrorMs} ms for an offset of ${offsets[i]} ms`);
  });
}

test('beat-hit: ten beats at 100 BPM keep the offsets of the key presses', async () => {
  const taps = [0, 25, -40, 60, -75, 145, -15, 200, null, 10];
  const { finished, stamps, errors } = await play('game=rhythm&bpm=100&duration=6&level=2', taps);
  const { trials, startedAt } = finished;
  assert.ok(!Number.isNaN(Date.parse(startedAt)));
  assert.equal(trials.length, 10);
  const byBeat = [...trials].sort((a, b) => a.expectedAtMs - b.expectedAtMs);
  assert.equal(byBeat[8].inputSource, 'none');
  assert.equal(byBeat[8].timingErrorMs, 300);
  checkAnswered(byBeat, stamps, taps.filter((o) => o !== null));
  assert.deepEqual(byBeat.map((t) => t.correct), [true, true, true, true, true, false, true, false, false, true]);
  assert.deepEqual(errors, []);
});

test('beat-continue: level 1 saves the silent beats with their offsets and goes silent for them', async () => {
  const silentOffsets = [-20, 30, 20, -30];
  const taps = [0, 0, 0, 0, 0, 0, 0, 0, ...silentOffsets];
  const seen = {};
  const { finished, stamps, errors } = await play('game=continue&bpm=120&duration=6&level=1', taps, async (page, k) => {
    if (k === 9) seen.silent = await page.evaluate(() => document.querySelector('.rp-sync').classList.contains('silent'));
    if (k === 11) {
      await page.waitForSelector('.rp-continue-summary', { timeout: 2000 });
      seen.summary = await page.textContent('.rp-continue-summary');
    }
  });
  assert.equal(seen.silent, true);
  assert.equal(seen.summary, '4/4 在拍上 · 节奏很稳');
  assert.equal(finished.trials.length, 4);
  checkAnswered(finished.trials, stamps.slice(8), silentOffsets);
  assert.deepEqual(errors, []);
});
