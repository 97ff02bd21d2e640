// A full disk in the desktop window: the program runs with its whole data
// folder (the training files and the web view's own storage, where the
// recovery cache lives) on a small filesystem of its own, a tmpfs in a private
// mount namespace that outlives the program, which the test fills to the last
// page once the program is up. Appending the finished round then fails in the
// host: the result shows with its warning, the storage banner says why, and
// the log still holds exactly the sessions it held. The web view keeps the
// round while the program runs, as the banner says: once there is room again,
// the next round brings it into the log along with itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BINARY, closeApp, inPage, makeProfile, openApp, startDriver, withTimeout } from '../lib/desktop.js';
import { HOME, pageSteps, playBeatRound } from '../lib/desktopFlows.js';

const PAGE = 4096;
const DISK_KB = 4096;
const SEEDED = 40;
const ACCOUNT = '5b0c3d2e-1f4a-4b6c-8d7e-9f0a1b2c3d4e';
const PARTICIPANT = '6c1d4e3f-2a5b-4c7d-9e8f-0a1b2c3d4e5f';

const canMount = spawnSync('unshare', ['--map-root-user', '--mount', 'true']).status === 0;

let profile;
let holder;
let driver;
let app;

/** Runs a shell command inside the namespace that holds the small filesystem. */
function inNamespace(command) {
  const run = spawnSync('nsenter', ['-t', String(holder.pid), '-U', '-m', '--preserve-credentials', 'sh', '-c', command], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${command}: ${run.stderr}`);
  return run.stdout;
}

/** The data folder's first contents: a signed-in account with a participant and some stored sessions. */
function seed(source) {
  const folder = join(source, 'training', ACCOUNT);
  mkdirSync(folder, { recursive: true });
  const line = (n, pad) =>
    `${JSON.stringify({ id: `old-${n}`, participantId: PARTICIPANT, task: 'rhythm', startedAt: new Date(Date.UTC(2024, 0, 1) + n * 60_000).toISOString(), trials: [], pad })}\n`;
  const lines = Array.from({ length: SEEDED - 1 }, (_, n) => line(n, 'x'.repeat(500)));
  // The log ends on a page boundary, so no append fits into its last page.
  const used = lines.join('').length + line(SEEDED - 1, '').length;
  lines.push(line(SEEDED - 1, 'x'.repeat(Math.ceil(used / PAGE) * PAGE - used)));
  writeFileSync(join(folder, 'sessions.jsonl'), lines.join(''));
  const participant = { id: PARTICIPANT, accountId: ACCOUNT, name: '小红', gender: 'female', notes: '', archived: false, createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(folder, 'meta.json'), JSON.stringify({ participants: [participant], fullAssessments: [], fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [] }));
  const account = { id: ACCOUNT, phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(source, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }));
}

/** Mounts the small filesystem on the data folder in a namespace of its own; answers the program's wrapper. */
async function mountSmallDisk() {
  const source = join(profile.root, 'data-files');
  seed(source);
  mkdirSync(profile.dataDir, { recursive: true });
  holder = spawn(
    'unshare',
    ['--map-root-user', '--mount', 'sh', '-c', `mount -t tmpfs -o size=${DISK_KB}k tmpfs "$0" && cp -a "$1"/. "$0"/ && echo mounted && exec sleep 2147483647`, profile.dataDir, source],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  await withTimeout(new Promise((ok) => holder.stdout.once('data', ok)), 10_000, 'mounting the small filesystem');
  const wrapper = join(profile.root, 'tempovia-small-disk');
  writeFileSync(wrapper, `#!/bin/sh\nexec nsenter -t ${holder.pid} -U -m --preserve-credentials '${BINARY}' "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

const storedIds = async () => {
  const stored = await inPage(app, `return (await window.__HOST__.invoke('read_training_account', { accountId: args[0] }));`, ACCOUNT);
  assert.equal(stored.ok, true, stored.error);
  assert.equal(stored.value.tornLineDropped, false, 'no partial line was left');
  return stored.value.sessions.map((s) => s.id);
};

before(async () => {
  if (!canMount) return;
  profile = await makeProfile();
  const binary = await mountSmallDisk();
  driver = await startDriver(profile);
  app = await openApp(driver.url, { binary });
});
after(async () => {
  if (app) await closeApp(app);
  await driver?.stop();
  holder?.kill('SIGKILL');
  await profile?.remove();
});

const skip = !canMount && 'no private mounts here (unshare refused)';
let failedRound;

test('a round that cannot be written is reported failed and the log stays whole', { skip }, async () => {
  const { find, click } = pageSteps(app);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await find(HOME);
  // Full to the last page: the log, the meta file and the web view's storage alike.
  inNamespace(`dd if=/dev/zero of='${profile.dataDir}/filler' bs=${PAGE} 2>/dev/null || true`);
  await playBeatRound(app);

  await find("//*[contains(@class, 'rs-warning')]");
  const banner = await find("//*[contains(@class, 'rhythm-storage-issue')]");
  assert.match(await banner.getText(), /主数据文件保存失败，数据仅暂存在浏览器恢复缓存中/);
  const ids = await storedIds();
  assert.equal(ids.length, SEEDED, 'the log holds exactly what it held');
  failedRound = await inPage(app, `return JSON.parse(localStorage.getItem(args[0])).sessions[0].id;`, `velora-data-v1:${ACCOUNT}`);
  assert.equal(failedRound.ok, true, failedRound.error);
  assert.ok(!ids.includes(failedRound.value), 'the failed round is in the recovery cache only');
  assert.ok(await (await find("//*[contains(@class, 'rs-warning')]")).isDisplayed(), 'the warning stays');
});

test('with room again, the next round brings the one the web view kept into the log', { skip }, async () => {
  assert.ok(failedRound?.ok, 'the round before failed as it should');
  const { clickButton, find } = pageSteps(app);
  inNamespace(`rm '${profile.dataDir}/filler'`);
  await clickButton('返回首页');
  await playBeatRound(app);
  await find("//button[normalize-space()='分享卡']");
  await app.wait(async () => (await storedIds()).length === SEEDED + 2, 20_000, 'both rounds did not reach the log');
  assert.ok((await storedIds()).includes(failedRound.value), 'the round the web view kept is in the log');
  assert.equal((await app.findElements({ css: '.rs-warning' })).length, 0, 'the second round saved without a warning');
});
