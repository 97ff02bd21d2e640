// Drives the real desktop program through Debian's WebKitWebDriver: the
// driver starts build/tempovia --automation, and selenium-webdriver talks to
// it. Every session runs with its own XDG folders so tests never touch a
// user's data. A session request hangs forever when automation is not
// allowed or there is no display, so every wait here has a client-side limit.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';

export const BINARY =
  process.env.TEMPOVIA_BINARY ?? resolve(fileURLToPath(new URL('../../build/tempovia', import.meta.url)));
export const APP_ORIGIN = 'tempovia://localhost';

const DRIVER_START_MS = 10_000;
const SESSION_START_MS = 30_000;

/** Rejects with a clear message when `promise` takes longer than `ms`. */
export function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/** Polls `condition` every 100 ms; fails with "`what` within `ms` ms" when it stays false. */
export async function waitUntil(condition, ms, what) {
  const until = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > until) throw new Error(`${what} within ${ms} ms`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

async function freePort() {
  const server = createServer();
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

async function waitForDriver(url, child) {
  const until = Date.now() + DRIVER_START_MS;
  while (Date.now() < until) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((ok) => setTimeout(ok, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

/** A temporary home for one program's data, config and cache folders. */
export async function makeProfile() {
  const root = await mkdtemp(join(tmpdir(), 'tempovia-desktop-'));
  const env = {
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
  };
  await Promise.all(Object.values(env).map((dir) => mkdir(dir, { recursive: true })));
  // The web processes of a closed program may still be writing caches for a moment.
  const remove = () => rm(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  return { root, env, dataDir: join(env.XDG_DATA_HOME, 'com.corvina.tempovia.online'), remove };
}

// Sends `signal` to the driver and every program it started. A program whose
// session ended without it (its page crashed, say) outlives the driver and
// holds the test runner's output open, so the runner never exits.
function signalGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

/**
 * Starts WebKitWebDriver on a free port, in a process group of its own with
 * the programs it launches. The program inherits the driver's environment, so
 * the profile's folders are set here. With
 * `onOutput`, every line the program writes (under automation: the page's
 * console messages among them) is handed to it; standard error is still shown.
 */
export async function startDriver(profile, { onOutput } = {}) {
  const port = await freePort();
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--replace-on-new-session'], {
    env: { ...process.env, ...profile.env },
    detached: true,
    stdio: ['ignore', onOutput ? 'pipe' : 'ignore', onOutput ? 'pipe' : 'inherit'],
  });
  if (onOutput) {
    // console messages come out on either stream, depending on the WebKit build
    for (const [stream, echo] of [[child.stdout, null], [child.stderr, process.stderr]]) {
      let partial = '';
      stream.setEncoding('utf8');
      stream.on('data', (chunk) => {
        echo?.write(chunk);
        const lines = (partial + chunk).split('\n');
        partial = lines.pop();
        for (const line of lines) onOutput(line);
      });
    }
  }
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(url, child);
  } catch (error) {
    signalGroup(child, 'SIGKILL');
    throw error;
  }
  return {
    url,
    pid: child.pid,
    stop: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((ok) => child.once('exit', ok));
        child.kill('SIGTERM');
        await withTimeout(exited, 5_000, 'stopping WebKitWebDriver').catch(() => {});
      }
      signalGroup(child, 'SIGKILL');
    },
  };
}

export function capabilities(binary = BINARY, args = ['--automation']) {
  return {
    browserName: 'tempovia',
    'webkitgtk:browserOptions': { binary, args },
  };
}

/** Waits until the embedded front end has loaded and the bridge is there. */
export async function waitForApp(driver, ms = 15_000) {
  await driver.wait(
    async () =>
      driver.executeScript(
        "return document.readyState === 'complete' && !!window.__HOST__ && !!document.querySelector('#root > :not([data-placeholder])');",
      ),
    ms,
    'the front end did not load',
  );
}

/** Starts the program (or `binary`, a wrapper) in a new automation session and waits for its page. */
export async function openApp(driverUrl, { waitForPage = true, binary = BINARY } = {}) {
  const driver = new Builder().usingServer(driverUrl).withCapabilities(capabilities(binary)).build();
  await withTimeout(driver.getSession(), SESSION_START_MS, 'starting the desktop program');
  await driver.manage().setTimeouts({ script: 10_000, pageLoad: 15_000 });
  if (waitForPage) await waitForApp(driver);
  return driver;
}

/** Ends the session, which closes the window and so ends the program. */
export async function closeApp(driver) {
  await withTimeout(driver.quit(), 10_000, 'closing the desktop program').catch(() => {});
}

/**
 * Runs `body` in the page as the body of an async function that sees the
 * extra arguments as `args`; answers { ok: true, value } or { ok: false, error }.
 */
export async function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     (async () => { ${body} })().then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) }));`,
    ...args,
  );
}
