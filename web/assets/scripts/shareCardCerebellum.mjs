/* global URL, console, process */
// Rasterises the cerebellum illustration (rhythm-report-cerebellum.svg) for
// the share card and the report's backdrop: centred on a transparent
// 1100 x 1100 ground as a PNG. Both are exported through a canvas, and WebKit
// refuses to export a canvas that an SVG image was drawn into. Renders with Debian's Chromium.
// Run with: node web/assets/scripts/shareCardCerebellum.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SIZE = 1100;
const source = fileURLToPath(new URL('../pictures/rhythm-report-cerebellum.svg', import.meta.url));
const out = fileURLToPath(new URL('../pictures/share-card-cerebellum.png', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'cerebellum-'));
try {
  const page = join(dir, 'page.html');
  writeFileSync(page, `<!doctype html><html><body style="margin:0;background:transparent">
    <img src="file://${source}" style="display:block;width:${SIZE}px;height:${SIZE}px;object-fit:contain"></body></html>`);
  execFileSync('/usr/bin/chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars', '--allow-file-access-from-files',
    '--default-background-color=00000000', `--window-size=${SIZE},${SIZE}`, `--screenshot=${out}`, `file://${page}`,
  ], { stdio: 'pipe' });
  console.log(`wrote ${out}`);
} catch (error) {
  console.error(String(error));
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
