// The update, end to end, in a build that trusts a test key: the real page
// checks a loopback update service and installs through window.__HOST__.
// A tampered package shows its download progress and is refused; a signed
// one is unpacked, made current, and the program restarts into it (its
// `tempovia` is a script that leaves a marker file) and ends itself. Then a
// package holding the real program (the main build) is installed over it:
// the program restarts into it, and the installed program starts again, and
// again, from the data folder that its own starts keep tidy.
// The build takes a few minutes the first time; TEMPOVIA_SKIP_UPDATE_E2E=1 skips it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readlinkSync, realpathSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { Builder } from 'selenium-webdriver';
import { BINARY, capabilities, closeApp, inPage, makeProfile, openApp, startDriver, waitForApp, waitUntil, withTimeout } from '../lib/desktop.js';
import { webProcesses } from '../lib/processTree.js';
import { ensureUpdateBuild, signedPackage } from '../lib/updateBuild.js';

const skip = process.env.TEMPOVIA_SKIP_UPDATE_E2E === '1' && 'TEMPOVIA_SKIP_UPDATE_E2E=1';
const NEW_VERSION = '0.160.0';
const REAL_VERSION = '0.161.0';
const MANIFEST_PATH = '/api/software/updates/tempovia/linux/x86_64/0.159.0';

let build;
let profile;
let driver;
let app;
let server;
let base;
let manifest = null; // what the service offers now; null answers 204
const files = new Map();
const requests = [];

async function startService() {
  const http = createServer((req, res) => {
    requests.push(req.url);
    if (req.url === MANIFEST_PATH) {
      if (!manifest) return res.writeHead(204).end();
      return res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(manifest));
    }
    if (req.url === '/files/trickle.tar.gz') {
      // Announces 10 MB and sends a byte every 100 ms: it would take days.
      res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': 10_000_000 });
      const timer = setInterval(() => res.write('x'), 100);
      res.on('close', () => clearInterval(timer));
      return undefined;
    }
    const body = files.get(req.url);
    if (!body) return res.writeHead(404).end();
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': body.length });
    // Two writes, so the page sees more than one progress message.
    const half = Math.floor(body.length / 2);
    res.write(body.subarray(0, half));
    setTimeout(() => res.end(body.subarray(half)), 20);
  });
  await new Promise((ok) => http.listen(0, '127.0.0.1', ok));
  return http;
}

/** The processes that run the given executable (the program under test). */
function pidsRunning(binary) {
  const target = realpathSync(binary);
  return readdirSync('/proc')
    .filter((entry) => {
      if (!/^\d+$/.test(entry)) return false;
      try {
        return readlinkSync(`/proc/${entry}/exe`) === target;
      } catch {
        return false;
      }
    })
    .map(Number);
}

const running = (binary) => pidsRunning(binary).length > 0;

const modeOf = (path) => statSync(path).mode & 0o7777;

/** The file-creation mask this runner has, which the programs it starts inherit. */
const runnerUmask = () => spawnSync('sh', ['-c', 'umask'], { encoding: 'utf8' }).stdout.trim();

/** Starts the update build in a new session of the driver and waits for its page. */
async function startUpdateBuild() {
  app = new Builder().usingServer(driver.url).withCapabilities(capabilities(build.binary)).build();
  await withTimeout(app.getSession(), 30_000, 'starting the update build');
  await app.manage().setTimeouts({ script: 20_000, pageLoad: 15_000 });
  await waitForApp(app);
}

// The restarted program runs without automation, in a session of its own:
// nothing but its id ends it.
const restartedPids = new Set();

const CHECK = `return await window.__HOST__.invoke('app_update_check',
  { server: args[0], slug: 'tempovia', timeoutMs: 5000 });`;

before(async () => {
  if (skip) return;
  build = ensureUpdateBuild();
  profile = await makeProfile();
  server = await startService();
  base = `http://127.0.0.1:${server.address().port}/`;
  driver = await startDriver(profile);
  await startUpdateBuild();
});
after(async () => {
  if (app) await closeApp(app);
  for (const pid of restartedPids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await driver?.stop();
  await new Promise((ok) => (server ? server.close(ok) : ok()));
  await profile?.remove();
});

test('with nothing newer the check answers null', { skip }, async () => {
  manifest = null;
  const result = await inPage(app, CHECK, base);
  assert.deepEqual(result, { ok: true, value: null });
  assert.ok(requests.includes(MANIFEST_PATH), JSON.stringify(requests));
});

test('a tampered package reaches the page as progress, then is refused and logged', { skip }, async () => {
  const pkg = await signedPackage(profile.root, NEW_VERSION, '#!/bin/sh\nexit 0\n', build.secretKey);
  const tampered = Buffer.from(pkg.bytes);
  tampered[tampered.length - 1] ^= 0xff;
  files.set('/files/tampered.tar.gz', tampered);
  manifest = {
    version: NEW_VERSION,
    notes: '修正',
    pub_date: '2025-01-01T00:00:00Z',
    url: `${base}files/tampered.tar.gz`,
    signature: pkg.signature,
  };

  const result = await inPage(
    app,
    `const host = window.__HOST__;
     const checked = await host.invoke('app_update_check', { server: args[0], slug: 'tempovia', timeoutMs: 5000 });
     const messages = [];
     const channel = new host.Channel();
     channel.onmessage = (m) => messages.push(m);
     const attempt = (c) => host.invoke('app_update_install', { onEvent: c }).then(() => 'answered', (e) => e);
     const error = await attempt(channel);
     const again = await attempt(new host.Channel());
     return { checked, keys: Object.keys(checked), messages, error, again };`,
    base,
  );
  assert.equal(result.ok, true, result.error);
  const { checked, keys, messages, error, again } = result.value;
  assert.deepEqual(checked, { version: NEW_VERSION, currentVersion: '0.159.0', notes: '修正' });
  assert.deepEqual(keys, ['version', 'currentVersion', 'notes']);

  const size = tampered.length;
  assert.deepEqual(messages[0], { event: 'started', contentLength: size });
  assert.deepEqual(messages.at(-1), { event: 'finished' });
  const progress = messages.slice(1, -1);
  assert.ok(progress.length >= 1 && progress.every((m) => m.event === 'progress' && m.contentLength === size));
  assert.ok(progress.every((m, i) => i === 0 || m.downloaded >= progress[i - 1].downloaded));
  assert.equal(progress.at(-1).downloaded, size);

  assert.match(error, new RegExp(`^安装 ${NEW_VERSION} 失败：.+`));
  assert.equal(again, '没有待安装的更新');
  const log = await readFile(join(profile.dataDir, 'logs', 'update.log'), 'utf8');
  assert.ok(log.includes(error), log);
  assert.equal(existsSync(join(profile.dataDir, 'install', 'current')), false, 'nothing was made current');
});

test('going on without the update stops its download and the program keeps running', { skip }, async () => {
  const pkg = await signedPackage(profile.root, NEW_VERSION, '#!/bin/sh\nexit 0\n', build.secretKey);
  manifest = { ...manifest, url: `${base}files/trickle.tar.gz`, signature: pkg.signature };
  const result = await inPage(
    app,
    `const host = window.__HOST__;
     await host.invoke('app_update_check', { server: args[0], slug: 'tempovia', timeoutMs: 5000 });
     const channel = new host.Channel();
     let progressed;
     const first = new Promise((ok) => (progressed = ok));
     channel.onmessage = (m) => m.event === 'progress' && progressed();
     const install = host.invoke('app_update_install', { onEvent: channel }).then(() => 'answered', (e) => e);
     await first;
     const cancelled = await host.invoke('app_update_cancel');
     return { cancelled, error: await install, clock: typeof (await host.invoke('audio_clock_now')) };`,
    base,
  );
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(result.value, { cancelled: null, error: `安装 ${NEW_VERSION} 失败：已取消更新`, clock: 'number' });
  assert.ok(running(build.binary));
  assert.equal(existsSync(join(profile.dataDir, 'install', 'current')), false, 'nothing was made current');
});

test('a signed package is installed and the program restarts into it', { skip }, async () => {
  const marker = join(profile.root, 'restarted.txt');
  const script = `#!/bin/sh\nprintf '%s\\n' "$0" "$XDG_DATA_HOME" "$*" "$(umask)" > '${marker}'\n`;
  const pkg = await signedPackage(profile.root, NEW_VERSION, script, build.secretKey);
  files.set('/files/good.tar.gz', pkg.bytes);
  manifest = { ...manifest, url: `${base}files/good.tar.gz`, signature: pkg.signature };

  // The program ends during the install, so the page only starts it.
  const started = await inPage(
    app,
    `const host = window.__HOST__;
     const checked = await host.invoke('app_update_check', { server: args[0], slug: 'tempovia', timeoutMs: 5000 });
     const channel = new host.Channel();
     host.invoke('app_update_install', { onEvent: channel }).catch(() => {});
     return checked.version;`,
    base,
  );
  assert.deepEqual(started, { ok: true, value: NEW_VERSION });

  await waitUntil(() => existsSync(marker), 60_000, 'the new program did not start');
  const [program, dataHome, , umask] = (await readFile(marker, 'utf8')).split('\n');
  const installRoot = join(profile.dataDir, 'install');
  assert.equal(program, join(installRoot, 'current', 'tempovia'));
  assert.equal(dataHome, profile.env.XDG_DATA_HOME);
  // The user's own mask, not the one this program keeps its files private with.
  assert.equal(umask, runnerUmask());
  assert.equal(realpathSync(join(installRoot, 'current')), realpathSync(join(installRoot, 'versions', NEW_VERSION)));
  const log = await readFile(join(profile.dataDir, 'logs', 'update.log'), 'utf8');
  assert.ok(log.includes(`已安装 ${NEW_VERSION}，重新启动`), log);
  await waitUntil(() => !running(build.binary), 20_000, 'the old program did not end');
});

test('a real build is installed, restarts, and its installed program starts again and again', { skip }, async () => {
  const installRoot = join(profile.dataDir, 'install');
  const installed = join(installRoot, 'versions', REAL_VERSION, 'tempovia');
  const previous = join(installRoot, 'versions', NEW_VERSION, 'tempovia');
  const pkg = await signedPackage(profile.root, REAL_VERSION, await readFile(BINARY), build.secretKey);
  files.set('/files/real.tar.gz', pkg.bytes);
  manifest = { ...manifest, version: REAL_VERSION, url: `${base}files/real.tar.gz`, signature: pkg.signature };

  await startUpdateBuild();
  const started = await inPage(
    app,
    `const host = window.__HOST__;
     const checked = await host.invoke('app_update_check', { server: args[0], slug: 'tempovia', timeoutMs: 5000 });
     host.invoke('app_update_install', { onEvent: new host.Channel() }).catch(() => {});
     return checked.version;`,
    base,
  );
  assert.deepEqual(started, { ok: true, value: REAL_VERSION });
  await waitUntil(() => !running(build.binary), 120_000, 'the update build did not end');
  app = undefined;

  // Start 1: the restart. Its window's web process exists once its start has tidied the data folder.
  await waitUntil(() => existsSync(installed) && running(installed), 60_000, 'the installed program did not start');
  const [restarted] = pidsRunning(installed);
  restartedPids.add(restarted);
  await waitUntil(() => webProcesses(restarted).length > 0, 60_000, 'the restarted program opened no window');
  process.kill(restarted, 'SIGTERM');
  await waitUntil(() => !running(installed), 20_000, 'the restarted program did not end');
  restartedPids.delete(restarted);

  // Starts 2 and 3, each after a start that tidied the data folder.
  for (const start of [2, 3]) {
    const session = await openApp(driver.url, { binary: join(installRoot, 'current', 'tempovia') }).catch((error) => {
      throw new Error(`start ${start} of the installed program failed (mode ${modeOf(installed).toString(8)}): ${error.message}`);
    });
    assert.equal(await session.executeScript('return document.title;'), 'Tempovia');
    await closeApp(session);
    await waitUntil(() => !running(installed), 20_000, `start ${start} did not end`);
  }
  assert.equal(realpathSync(join(installRoot, 'current')), realpathSync(join(installRoot, 'versions', REAL_VERSION)));
  // Runnable by their owner alone: the program and the version kept as the way back.
  assert.equal(modeOf(installed), 0o700);
  assert.equal(modeOf(previous), 0o700);
});
