// A full disk in the desktop window: the program runs with the account's
// folder on a small filesystem of its own (a tmpfs in a private mount
// namespace) that the stored sessions fill. Appending the finished round then
// fails in the host: the result shows with its warning, the storage banner
// says why, and the log still holds exactly the sessions it held.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BINARY, closeApp, inPage, makeProfile, openApp, startDriver } from '../lib/desktop.js';
import { pageSteps, playBeatRound } from '../lib/desktopFlows.js';

const PAGE = 4096;
const PAGES = 16; // the log takes 15, the meta file 1
const ACCOUNT = '5b0c3d2e-1f4a-4b6c-8d7e-9f0a1b2c3d4e';
const PARTICIPANT = '6c1d4e3f-2a5b-4c7d-9e8f-0a1b2c3d4e5f';

const canMount = spawnSync('unshare', ['--map-root-user', '--mount', 'true']).status === 0;

let profile;
let driver;
let app;
let seededCount;

/** A signed-in account whose stored sessions fill the small filesystem to the last page. */
function seed() {
  const source = join(profile.root, 'account-files');
  mkdirSync(source, { recursive: true });
  const line = (n, pad) =>
    `${JSON.stringify({ id: `old-${n}`, participantId: PARTICIPANT, task: 'rhythm', startedAt: new Date(Date.UTC(2024, 0, 1) + n * 60_000).toISOString(), trials: [], pad })}\n`;
  const lines = [];
  let size = 0;
  while (size < (PAGES - 1) * PAGE - 1500) {
    lines.push(line(lines.length, 'x'.repeat(500)));
    size += lines.at(-1).length;
  }
  const last = line(lines.length, '');
  lines.push(line(lines.length, 'x'.repeat((PAGES - 1) * PAGE - size - last.length)));
  seededCount = lines.length;
  writeFileSync(join(source, 'sessions.jsonl'), lines.join(''));
  const participant = { id: PARTICIPANT, accountId: ACCOUNT, name: '小红', gender: 'female', notes: '', archived: false, createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(source, 'meta.json'), JSON.stringify({ participants: [participant], fullAssessments: [], fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [] }));
  const account = { id: ACCOUNT, phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
  mkdirSync(join(profile.dataDir, 'training', ACCOUNT), { recursive: true });
  writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }));
  const wrapper = join(profile.root, 'tempovia-small-disk');
  writeFileSync(
    wrapper,
    `#!/bin/sh
exec unshare --map-root-user --mount sh -c 'mount -t tmpfs -o size=${PAGES * 4}k tmpfs "$0" && cp -a "$1"/. "$0"/ && program="$2" && shift 2 && exec "$program" "$@"' '${join(profile.dataDir, 'training', ACCOUNT)}' '${source}' '${BINARY}' "$@"
`,
  );
  chmodSync(wrapper, 0o755);
  return wrapper;
}

before(async () => {
  if (!canMount) return;
  profile = await makeProfile();
  const binary = seed();
  driver = await startDriver(profile);
  app = await openApp(driver.url, { binary });
});
after(async () => {
  if (app) await closeApp(app);
  await driver?.stop();
  await profile?.remove();
});

test('a round that cannot be written is reported failed and the log stays whole', { skip: !canMount && 'no private mounts here (unshare refused)' }, async () => {
  const { find, click } = pageSteps(app);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await playBeatRound(app);

  await find("//*[contains(@class, 'rs-warning')]");
  const banner = await find("//*[contains(@class, 'rhythm-storage-issue')]");
  assert.match(await banner.getText(), /主数据文件保存失败/);
  const stored = await inPage(app, `return (await window.__HOST__.invoke('read_training_account', { accountId: args[0] }));`, ACCOUNT);
  assert.equal(stored.ok, true, stored.error);
  assert.equal(stored.value.sessions.length, seededCount, 'the log holds exactly what it held');
  assert.equal(stored.value.tornLineDropped, false, 'no partial line was left');
  assert.ok(await (await find("//*[contains(@class, 'rs-warning')]")).isDisplayed(), 'the warning stays');
});
