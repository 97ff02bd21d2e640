// The shooting range's three.js drawing in real Chromium: it builds, places
// the crosshair, and shots on the beat knock targets down while an early miss
// flies wide. The range runs on a small test page bundled here from
// web/games/shooting/testing/stageHarness.tsx.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../lib/browser.js';
import { serveHarness } from '../lib/harness.js';

let harness;
let browser;

before(async () => {
  harness = await serveHarness('games/shooting/testing/stageHarness.tsx');
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await harness?.close();
});

for (const scene of ['cannon', 'paintball']) {
  test(`the ${scene} range draws and knocks targets down on the beat`, async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${harness.url}/?scene=${scene}`);
    // Shots on beats 0, 1 and 3 land; the early miss on beat 2 flies wide.
    await page.waitForFunction(() => window.__stage.knocked.length >= 3, null, { timeout: 20000 });
    const state = await page.evaluate(() => {
      const stage = document.querySelector('.rhythm-shooting-3d-stage');
      return {
        knocked: window.__stage.knocked,
        shots: window.__stage.shots,
        children: [...stage.children].map((c) => c.tagName),
        flat: stage.classList.contains('flat'),
        aimTop: stage.parentElement.style.getPropertyValue('--shooting-aim-top'),
      };
    });
    assert.deepEqual(errors, []);
    assert.equal(state.flat, false);
    assert.deepEqual(state.children, ['CANVAS']);
    assert.match(state.aimTop, /^\d+(\.\d+)?%$/);
    assert.deepEqual(state.knocked.slice(0, 3), [true, true, true]);
    assert.ok(state.shots >= 4, `four shots fired, got ${state.shots}`);
    await context.close();
  });
}
