// Test-only pages bundled from a harness entry under web/ (never part of the
// product bundle) and served from a temporary folder on 127.0.0.1.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer } from './staticServer.js';

export const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));

/** Bundles `entry` (relative to web/) with its CSS and pictures and serves it; `close()` cleans up. */
export async function serveHarness(entry) {
  const dir = mkdtempSync(join(tmpdir(), 'tempovia-harness-'));
  execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, entry), '--bundle', '--format=esm', '--jsx=automatic', '--splitting',
    '--define:process.env.NODE_ENV="production"', '--loader:.svg=file', '--loader:.png=file', '--loader:.webp=file', '--loader:.glb=file', '--public-path=/',
    `--outdir=${dir}`, '--entry-names=harness',
  ], { stdio: 'pipe' });
  const css = existsSync(join(dir, 'harness.css')) ? '<link rel="stylesheet" href="/harness.css">' : '';
  writeFileSync(join(dir, 'index.html'),
    `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">${css}</head>`
    + '<body><div id="root"></div><script type="module" src="/harness.js"></script></body></html>');
  const server = await startStaticServer(dir);
  return {
    url: server.url,
    close: async () => {
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Bundles `entry` (relative to web/) into one classic script, for pages that are not ours to serve. */
export function bundleScript(entry) {
  return execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    join(webDir, entry), '--bundle', '--format=iife', '--define:process.env.NODE_ENV="production"',
  ], { stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
}

/** Waits on the Node side until the wall clock reaches `epochMs`, spinning for the last few ms. */
export async function waitUntilEpoch(epochMs) {
  const early = epochMs - Date.now() - 4;
  if (early > 0) await new Promise((done) => setTimeout(done, early));
  while (Date.now() < epochMs) { /* spin */ }
}

/**
 * A Space key press whose event carries the given page time, sent through
 * the DevTools protocol so its time stamp is exact rather than when it arrives.
 */
export async function pressSpaceAt(cdp, epochMs) {
  const key = { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, nativeVirtualKeyCode: 32, text: ' ' };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key, timestamp: epochMs / 1000 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key, timestamp: epochMs / 1000 });
}
