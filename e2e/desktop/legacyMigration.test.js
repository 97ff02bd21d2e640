// A data folder of an earlier version: corvina-data.json holds every account's
// data in one file. The first start moves it into the per-account files, keeps
// the old file byte for byte under a new name, and the account's participants
// and sessions show as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inPage } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const fixture = resolve(fileURLToPath(new URL('../../tests/app/fixtures/legacy-corvina-data.json', import.meta.url)));

const suite = useDesktopSuite({
  prepare(profile) {
    mkdirSync(profile.dataDir, { recursive: true });
    copyFileSync(fixture, join(profile.dataDir, 'corvina-data.json'));
    const account = { id: 'acc-1', phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
    writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: 'acc-1' } }));
  },
});

test('the legacy store is moved into the account files and kept aside unchanged', async () => {
  const { app, profile } = suite;
  const { find, click } = pageSteps(app);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await find(HOME);

  assert.equal(existsSync(join(profile.dataDir, 'corvina-data.json')), false);
  const kept = readdirSync(profile.dataDir).filter((n) => n.startsWith('corvina-data.json.migrated-'));
  assert.equal(kept.length, 1);
  assert.equal(readFileSync(join(profile.dataDir, kept[0]), 'utf8'), readFileSync(fixture, 'utf8'));
  assert.deepEqual(
    readStoredSessions(profile).filter((s) => s.accountId === 'acc-1').map((s) => s.id),
    ['s-2', 's-1'],
  );
  // Home counts the participant's two migrated sessions.
  const shown = await inPage(app, `return document.body.innerText;`);
  assert.match(shown.value, /(^|\n)2\n累计训练/);
});
