// The shooting range's three.js drawing in real Chromium: it builds, places
// the crosshair, and shots on the beat knock targets down while an early miss
// flies wide. The range runs on a small test page bundled here from
// web/games/shooting/testing/stageHarness.tsx.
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
let dir;
let server;
let browser;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'tempovia-shooting-'));
  execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, 'games/shooting/testing/stageHarness.tsx'), '--bundle', '--format=esm', '--jsx=automatic',
    '--define:process.env.NODE_ENV="production"', '--loader:.css=empty', `--outfile=${join(dir, 'harness.js')}`,
  ], { stdio: 'pipe' });
  writeFileSync(join(dir, 'index.html'),
    `<!doctype html><html><head><style>${readFileSync(join(webDir, 'games/shooting/ShootingStage.css'), 'utf8')}</style></head>`
    + '<body style="margin:0"><div id="root"></div><script type="module" src="/harness.js"></script></body></html>');
  server = await startStaticServer(dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

for (const scene of ['cannon', 'paintball']) {
  test(`the ${scene} range draws and knocks targets down on the beat`, async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${server.url}/?scene=${scene}`);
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
