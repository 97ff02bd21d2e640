/* global URL, console, process */
// Draws the cerebellum illustration behind the share card and the beat stage:
// a lobed dome of folia over a brain-stem stalk, light strokes on a transparent
// 1100 x 1100 ground. Written as a PNG because a canvas that an SVG image was
// drawn into cannot be exported in WebKit, and the share card is exported
// through a canvas. Renders the SVG with Debian's Chromium.
// Run with: node web/assets/scripts/reportCerebellum.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SIZE = 1100;
const f = (n) => n.toFixed(0);

function svg() {
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${SIZE}" height="${SIZE}" viewBox="0 0 ${SIZE} ${SIZE}">`,
    '<defs><radialGradient id="g" cx="50%" cy="45%" r="55%"><stop offset="0" stop-color="#8fc4ff"/><stop offset="1" stop-color="#2f6fd0"/></radialGradient></defs>',
    '<path d="M550 170C330 170 170 320 170 520c0 170 120 300 290 330 40 7 60 40 60 80v80h60v-80c0-40 20-73 60-80 170-30 290-160 290-330 0-200-160-350-380-350z" fill="url(#g)" opacity="0.85"/>',
  ];
  for (let i = 0; i < 9; i += 1) {
    const r = 330 - i * 34;
    const cy = 540 + i * 6;
    parts.push(
      `<path d="M${550 - r} ${cy}A${r} ${f(r * 0.82)} 0 0 1 ${550 + r} ${cy}" fill="none" stroke="#e6f2ff" `
        + `stroke-width="${(10 - i * 0.6).toFixed(1)}" stroke-linecap="round" opacity="${(0.9 - i * 0.06).toFixed(2)}"/>`,
    );
  }
  parts.push('<path d="M550 200v640" stroke="#e6f2ff" stroke-width="8" opacity="0.6"/>');
  for (let i = 0; i < 7; i += 1) {
    const a = ((200 + i * 23) * Math.PI) / 180;
    parts.push(`<circle cx="${f(550 + 380 * Math.cos(a))}" cy="${f(560 + 300 * Math.sin(a))}" r="14" fill="#ffd66b" opacity="0.8"/>`);
  }
  parts.push('</svg>');
  return parts.join('');
}

const out = fileURLToPath(new URL('../pictures/rhythm-report-cerebellum.png', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'cerebellum-'));
try {
  const page = join(dir, 'page.html');
  writeFileSync(page, `<!doctype html><html><body style="margin:0;background:transparent">${svg()}</body></html>`);
  execFileSync('/usr/bin/chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars', '--default-background-color=00000000',
    `--window-size=${SIZE},${SIZE}`, `--screenshot=${out}`, `file://${page}`,
  ], { stdio: 'pipe' });
  console.log(`wrote ${out}`);
} catch (error) {
  console.error(String(error));
  process.exitCode = 1;
} finally {
  rmSync(dir, { recursive: true, force: true });
}
