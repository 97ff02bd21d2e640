// Home's figures in the desktop window are those of the whole history whether
// the account's summary beside its log is missing (a log written by an earlier
// version), present, or stale (the log changed behind it). The logs and their
// figures are the fixtures the host's and the page's tests share.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, inPage, openApp, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';

const ACCOUNT = '5a7e9c1d-0b2f-4d6e-8a1c-3e5f7a9b1c2d';
const PARTICIPANTS = ['p-anna', 'p-bo'];
const FIXTURES = new URL('../../tests/app/fixtures/training_summary/', import.meta.url);
const expected = JSON.parse(readFileSync(new URL('expected.json', FIXTURES), 'utf8'));
const WAIT_MS = 60_000;

const folderOf = (profile) => join(profile.dataDir, 'training', ACCOUNT);
const plantLog = (profile, fixture) => writeFileSync(join(folderOf(profile), 'sessions.jsonl'), readFileSync(new URL(`${fixture}.jsonl`, FIXTURES)), { mode: 0o600 });

const suite = useDesktopSuite({
  prepare: (profile) => {
    mkdirSync(folderOf(profile), { recursive: true, mode: 0o700 });
    plantLog(profile, 'mixed-tasks');
    const participants = PARTICIPANTS.map((id, i) => ({
      id, accountId: ACCOUNT, name: ['安娜', '博'][i], gender: 'unspecified', notes: '', archived: false,
      createdAt: '2025-03-01T00:00:00.000Z', updatedAt: '2025-03-01T00:00:00.000Z',
    }));
    writeFileSync(join(folderOf(profile), 'meta.json'), JSON.stringify({ participants, fullAssessments: [], fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [] }), { mode: 0o600 });
    const account = { id: ACCOUNT, phone: '13800000009', name: '李老师', role: 'staff', createdAt: '2025-03-01T00:00:00.000Z' };
    writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }), { mode: 0o600 });
  },
});

const TENDENCY_LABELS = { 偏快: '略提前', 偏慢: '略滞后', 快慢相近: '稳定' };

/** Home's four figures as the page words them. */
function worded(figures) {
  const tapped = figures.tappedCount > 0;
  return [
    String(figures.rounds),
    tapped ? `${figures.accuracy}%` : '—',
    tapped ? `${figures.medianAbsoluteError} ms` : '—',
    TENDENCY_LABELS[figures.tendency] ?? '—',
  ];
}

const shownFigures = (app) =>
  app.executeScript("return [...document.querySelectorAll('.rp-stats .rp-stat strong')].map((e) => e.textContent);");

const summaryRead = async (app) => {
  const read = await inPage(app, "return await window.__HOST__.invoke('read_training_summary', { accountId: args[0] });", ACCOUNT);
  assert.equal(read.ok, true, read.error);
  return read.value;
};

async function restart() {
  await closeApp(suite.app);
  suite.app = await openApp(suite.driver.url);
  await pageSteps(suite.app, WAIT_MS).find(HOME);
}

test('home shows the whole history’s figures with the summary missing, present and stale', async () => {
  const { profile } = suite;
  const { click, find } = pageSteps(suite.app, WAIT_MS);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await find(HOME);
  const summaryFile = join(folderOf(profile), 'summary.json');

  // Missing: the start waits for the host to build the summary from the log.
  assert.deepEqual(await shownFigures(suite.app), worded(expected['mixed-tasks']['p-anna']), 'summary missing');
  await waitUntil(async () => (await summaryRead(suite.app)).current && existsSync(summaryFile), WAIT_MS, 'no summary built');

  // Present: the start opens home from it.
  await restart();
  assert.deepEqual(await shownFigures(suite.app), worded(expected['mixed-tasks']['p-anna']), 'summary present');
  assert.equal((await summaryRead(suite.app)).current, true);

  // Stale: rounds appended to the log behind the summary's back.
  await closeApp(suite.app);
  appendFileSync(join(folderOf(profile), 'sessions.jsonl'), readFileSync(new URL('legacy-migrated.jsonl', FIXTURES)));
  suite.app = await openApp(suite.driver.url);
  await pageSteps(suite.app, WAIT_MS).find(HOME);
  assert.deepEqual(await shownFigures(suite.app), worded(expected['mixed-then-legacy']['p-anna']), 'summary stale');
  await waitUntil(async () => (await summaryRead(suite.app)).current, WAIT_MS, 'the summary was not rebuilt');
  await restart();
  assert.deepEqual(await shownFigures(suite.app), worded(expected['mixed-then-legacy']['p-anna']), 'summary rebuilt');
});
