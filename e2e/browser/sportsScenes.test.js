// The ball sports in real Chromium (WebGL on SwiftShader): the scene preview
// page of the built front end with its layout rules, and the stage of each
// sport, bundled here from web/sports/testing/browserHarness.tsx, scoring a
// perfect shot.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { openApp } from '../lib/browser.js';
import { useBrowserSuite } from '../lib/browserSuite.js';
import { startStaticServer } from '../lib/staticServer.js';

const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));
const suite = useBrowserSuite();
let dir;
let harness;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'tempovia-sports-'));
  const { build } = await import(pathToFileURL(join(webDir, 'node_modules/esbuild/lib/main.js')).href);
  // the stage asks for its assets with Vite's ?url suffix; serve them under their own names
  const assetUrls = {
    name: 'asset-urls',
    setup(b) {
      b.onResolve({ filter: /\?url$/ }, (args) => ({ path: basename(args.path.replace(/\?url$/, '')), namespace: 'asset-url' }));
      b.onLoad({ filter: /.*/, namespace: 'asset-url' }, (args) => ({ contents: `export default "/assets/sports/${args.path}";`, loader: 'js' }));
    },
  };
  await build({
    entryPoints: [join(webDir, 'sports/testing/browserHarness.tsx')], bundle: true, format: 'esm', jsx: 'automatic',
    define: { 'process.env.NODE_ENV': '"production"' }, outdir: dir, plugins: [assetUrls],
    logLevel: 'silent',
  });
  cpSync(join(webDir, 'assets/sports'), join(dir, 'assets/sports'), { recursive: true });
  writeFileSync(join(dir, 'index.html'), '<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="/browserHarness.css"></head>'
    + '<body style="margin:0"><div id="root"></div><script type="module" src="/browserHarness.js"></script></body></html>');
  harness = await startStaticServer(dir);
});
after(async () => {
  await harness?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

async function panelBoxes(page) {
  await page.waitForFunction(() => document.querySelectorAll('.sports-scene-canvas canvas').length === 2);
  return page.$$eval('.sports-scene-panel', (panels) => panels.map((p) => {
    const r = p.getBoundingClientRect();
    return { className: p.className, x: r.x, y: r.y, width: r.width, height: r.height };
  }));
}

test('the scene preview page shows basketball beside football from 1200 px and stacks them below', { timeout: 60000 }, async () => {
  const { page, errors, context } = await openApp(suite.browser, suite.server.url, '/sports-scene-preview');
  const wide = await panelBoxes(page);
  assert.deepEqual(wide.map((b) => b.className), ['sports-scene-panel basketball', 'sports-scene-panel soccer']);
  assert.ok(wide[1].x > wide[0].x && wide[1].y === wide[0].y);
  assert.ok(wide[0].height >= 800 - 36 - 1);
  const drawn = await page.$$eval('.sports-scene-canvas canvas', (canvases) => canvases.map((c) => [c.width, c.height]));
  assert.ok(drawn.every(([w, h]) => w > 100 && h > 100));
  await page.setViewportSize({ width: 1000, height: 800 });
  await page.waitForTimeout(200);
  const narrow = await panelBoxes(page);
  assert.ok(narrow[1].y > narrow[0].y && narrow[1].x === narrow[0].x);
  assert.ok(narrow[0].height >= 400 - 27 - 1);
  await page.waitForTimeout(1000);
  assert.deepEqual(errors, []);
  await context.close();
});

for (const sport of ['basketball', 'soccer']) {
  test(`the ${sport} stage scores a perfect shot in real WebGL`, { timeout: 60000 }, async () => {
    // small, so software WebGL keeps up: the physics takes at most 33 ms a frame
    const context = await suite.browser.newContext({ viewport: { width: 480, height: 270 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${harness.url}/?sport=${sport}`);
    await page.waitForSelector(`.rhythm-3d-stage.${sport} canvas`);
    await page.waitForTimeout(800);
    await page.evaluate(() => window.__sports.shoot(0, 'perfect'));
    await page.waitForFunction(() => window.__sports.scores === 1, null, { timeout: 15000 });
    if (process.env.TEMPOVIA_SPORTS_SHOTS) await page.screenshot({ path: join(process.env.TEMPOVIA_SPORTS_SHOTS, `${sport}.png`) });
    assert.deepEqual(errors, []);
    await context.close();
  });
}
