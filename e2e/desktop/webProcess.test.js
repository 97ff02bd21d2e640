// The program's web process: how it paints on a machine without a GPU, the
// heap settings it starts with, and what the window does when that process
// dies under it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { waitUntil } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { threadNames, webProcesses } from '../lib/processTree.js';

const suite = useDesktopSuite();
const hasGpu = existsSync('/dev/dri') && readdirSync('/dev/dri').some((node) => node.startsWith('renderD'));

test('without a GPU the page is painted on the CPU, with no GPU painting worker', { skip: hasGpu && 'this machine has a GPU' }, async () => {
  await suite.app.executeScript('document.body.offsetHeight;'); // something has been painted by now
  const [web] = webProcesses(suite.driver.pid);
  assert.ok(web, 'no web process found');
  const threads = threadNames(web.pid);
  assert.ok(threads.some((name) => name.startsWith('SkiaCPUWorker')), threads.join(', '));
  assert.ok(!threads.some((name) => name.startsWith('SkiaGPUWorker')), threads.join(', '));
});

test('the web process starts with its heap settings: whole collections, freed memory handed back', async () => {
  const [web] = webProcesses(suite.driver.pid);
  assert.ok(web, 'no web process found');
  const environment = (await readFile(`/proc/${web.pid}/environ`, 'utf8')).split('\0');
  assert.ok(environment.includes('JSC_useGenerationalGC=false'), 'the script engine collects by generations');
  assert.ok(
    environment.includes('GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072'),
    environment.filter((entry) => entry.startsWith('GLIBC_TUNABLES')).join(', ') || 'no C allocator settings',
  );
});

// Last in the file: the automation session ends with the crashed page.
test('a page whose web process crashes is loaded again, and both are logged', async () => {
  const log = join(suite.profile.dataDir, 'logs', 'shell.log');
  const crashed = webProcesses(suite.driver.pid);
  assert.ok(crashed.length > 0, 'no web process found');
  for (const web of crashed) process.kill(web.pid, 'SIGKILL');
  const logged = async () => (existsSync(log) ? readFile(log, 'utf8') : '');
  await waitUntil(async () => (await logged()).includes('页面已重新载入'), 60_000, 'the page was not loaded again');
  const lines = (await logged()).trim().split('\n');
  assert.match(lines[0], /^\d+ 页面进程意外退出（崩溃），重新载入页面$/);
  assert.match(lines[1], /^\d+ 页面已重新载入$/);
  const fresh = webProcesses(suite.driver.pid);
  assert.ok(fresh.length > 0 && fresh.every((web) => !crashed.some((old) => old.pid === web.pid)), 'no new web process');
});
