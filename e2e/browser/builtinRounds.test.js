// Both built-in games played end to end in the built app in Chromium: a
// free-practice round opened from the home view, Space pressed at known
// offsets from the beats, ended with "完成训练"; the stored trials must carry
// those offsets, and the result page must save a share card.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { startStaticServer } from '../lib/staticServer.js';
import { launchBrowser, openApp } from '../lib/browser.js';
import { installBeatGrid, pressAtOffsets } from '../lib/beatGrid.js';
import { signUpWithParticipant, storedSessions } from '../lib/appFlows.js';

const BPM = 120;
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

/** Opens a game's settings from home and starts an open-ended free round at 120 BPM and the given difficulty. */
async function startOpenRound(page, gameTitle, difficulty) {
  await page.getByRole('button', { name: new RegExp(gameTitle) }).click();
  await page.getByRole('region', { name: '训练设置' }).waitFor();
  await page.getByRole('button', { name: '自由练习' }).click();
  await page.getByRole('slider', { name: '节拍速度' }).fill(String(BPM));
  await page.getByRole('button', { name: '不限时' }).click();
  await page.getByRole('button', { name: difficulty, exact: true }).click();
  await page.getByRole('button', { name: '开始训练' }).click();
}

/**
 * Each answered trial holds the press's own time and its error against the
 * beat as the engine placed it, to the ms; that beat lies where the press was
 * aimed within the jitter of Chromium's audio output clock, which moved by up
 * to about 30 ms between two readings on a loaded machine.
 */
function checkAnswered(trials, pressed, offsets) {
  const answered = trials.filter((t) => t.inputSource !== 'none');
  assert.equal(answered.length, offsets.length);
  answered.forEach((t, i) => {
    assert.equal(t.inputSource, 'keyboard');
    assert.ok(Math.abs(t.tapAtMs - pressed[i]) <= 1, `trial ${i}: tap at ${t.tapAtMs}, pressed at ${pressed[i]}`);
    assert.ok(Math.abs(t.timingErrorMs - (t.tapAtMs - t.expectedAtMs)) <= 1, `trial ${i}: error ${t.timingErrorMs} against its tap and beat`);
    assert.ok(Math.abs(t.timingErrorMs - offsets[i]) <= 50, `trial ${i}: ${t.timingErrorMs} ms for an offset of ${offsets[i]} ms`);
  });
}

test('beat-hit and beat-continue rounds are stored with the offsets of the key presses', async () => {
  const { page, errors, context } = await openApp(browser, server.url);
  await installBeatGrid(context);
  const cdp = await context.newCDPSession(page);
  await page.reload();
  await signUpWithParticipant(page, '小红');

  // beat-hit, level 2: ten beats, one left out
  await startOpenRound(page, '节拍命中', '中级');
  await page.getByText('节拍命中训练').waitFor();
  const hitTaps = [0, 25, -40, 60, -75, 145, -15, 200, null, 10];
  const hitPressed = await pressAtOffsets(page, cdp, BPM, hitTaps);
  await page.waitForTimeout(400);
  await page.getByRole('button', { name: '完成训练' }).click();
  await page.getByRole('button', { name: '分享卡' }).waitFor();

  let [session] = await storedSessions(page);
  assert.equal(session.task, 'rhythm');
  assert.equal(session.bpm, BPM);
  assert.equal(session.configuredDurationSeconds, 0);
  const byBeat = [...session.trials].sort((a, b) => a.expectedAtMs - b.expectedAtMs);
  // the round runs on until the click on "完成训练" lands: on a loaded machine a beat or two more may pass, unanswered
  assert.ok(byBeat.length >= 10, `${byBeat.length} trials`);
  assert.deepEqual(byBeat.slice(10).map((t) => t.inputSource), byBeat.slice(10).map(() => 'none'));
  assert.equal(byBeat[8].inputSource, 'none');
  checkAnswered(byBeat.slice(0, 10), hitPressed, hitTaps.filter((o) => o !== null));

  const [download] = await Promise.all([
    page.waitForEvent('download', { timeout: 30000 }),
    page.getByRole('button', { name: '分享卡' }).click(),
  ]);
  assert.match(download.suggestedFilename(), /^小红-节拍命中-\d+月\d+日\.png$/);
  assert.ok((await readFile(await download.path())).length > 20000);
  await page.getByText('已保存，可以发给家长').waitFor();

  // beat-continue, level 1: eight heard beats, then four silent ones
  await page.getByRole('button', { name: '返回首页' }).click();
  await startOpenRound(page, '节拍消失', '初级');
  const silentOffsets = [-10, 20, 10, -20];
  const seen = {};
  const continuePressed = await pressAtOffsets(page, cdp, BPM, [0, 0, 0, 0, 0, 0, 0, 0, ...silentOffsets], async (p, k) => {
    if (k === 9) seen.silent = await p.evaluate(() => document.querySelector('.rp-sync').classList.contains('silent'));
    if (k === 11) {
      await p.waitForSelector('.rp-continue-summary', { timeout: 15_000 });
      seen.summary = await p.textContent('.rp-continue-summary');
    }
  });
  assert.equal(seen.silent, true);
  assert.equal(seen.summary, '4/4 在拍上 · 节奏很稳');
  await page.getByRole('button', { name: '完成训练' }).click();
  await page.getByRole('button', { name: '分享卡' }).waitFor();

  [session] = await storedSessions(page);
  assert.equal(session.task, 'rhythmContinue');
  assert.equal(session.trials.length, 4);
  checkAnswered(session.trials, continuePressed.slice(8), silentOffsets);

  assert.deepEqual(errors, []);
  await context.close();
});
