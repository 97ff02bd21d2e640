// A full disk in the desktop window: the program runs with a file-size limit
// (the account's session log already at it), so appending the finished round
// fails in the host. The result is shown with its warning, the storage banner
// says why, and the log on disk is left exactly as it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BINARY, closeApp, makeProfile, openApp, startDriver } from '../lib/desktop.js';
import { pageSteps, playEmptyBeatRound } from '../lib/desktopFlows.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const LIMIT_KB = 4096;
const ACCOUNT = '5b0c3d2e-1f4a-4b6c-8d7e-9f0a1b2c3d4e';
const PARTICIPANT = '6c1d4e3f-2a5b-4c7d-9e8f-0a1b2c3d4e5f';

let profile;
let driver;
let app;
let log;

/** A signed-in account whose log is already as large as the limit allows. */
function seed() {
  const folder = join(profile.dataDir, 'training', ACCOUNT);
  mkdirSync(folder, { recursive: true });
  const limit = LIMIT_KB * 1024;
  const line = (n, pad) =>
    `${JSON.stringify({ id: `old-${n}`, participantId: PARTICIPANT, task: 'rhythm', startedAt: new Date(Date.UTC(2024, 0, 1) + n * 60_000).toISOString(), trials: [], pad })}\n`;
  const lines = [];
  let size = 0;
  for (let n = 0; size < limit - 3000; n += 1) {
    lines.push(line(n, 'x'.repeat(1000)));
    size += lines.at(-1).length;
  }
  // The last line leaves 10 bytes: too few for any session.
  const last = line(lines.length, '');
  lines.push(line(lines.length, 'x'.repeat(limit - 10 - size - last.length)));
  log = join(folder, 'sessions.jsonl');
  writeFileSync(log, lines.join(''));
  const participant = { id: PARTICIPANT, accountId: ACCOUNT, name: '小红', gender: 'female', notes: '', archived: false, createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(folder, 'meta.json'), JSON.stringify({ participants: [participant] }));
  const account = { id: ACCOUNT, phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }));
  // The program under a file-size limit: writes past it fail (EFBIG) as on a full disk.
  const wrapper = join(profile.root, 'tempovia-limited');
  writeFileSync(wrapper, `#!/bin/sh\ntrap '' XFSZ\nulimit -f ${LIMIT_KB}\nexec '${BINARY}' "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

before(async () => {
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

test('a round that cannot be written is reported failed and the log stays whole', async () => {
  const before = readFileSync(log, 'utf8');
  const { find, click } = pageSteps(app);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await playEmptyBeatRound(app);

  await find("//*[contains(@class, 'rs-warning')]");
  const banner = await find("//*[contains(@class, 'rhythm-storage-issue')]");
  assert.match(await banner.getText(), /主数据文件保存失败/);
  assert.equal(readFileSync(log, 'utf8'), before, 'no partial line was left in the log');
  assert.equal(readStoredSessions(profile).length, before.split('\n').length - 1);
  // The warning stays on the result page.
  assert.ok(await (await find("//*[contains(@class, 'rs-warning')]")).isDisplayed());
});
