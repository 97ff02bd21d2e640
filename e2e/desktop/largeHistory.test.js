// A large account in the desktop window: home opens from the summary beside
// the log without the sessions, the host pages the log newest first, and the
// records view and the leaderboard, which read the sessions when opened,
// show the figures of the whole history; the recovery copy in browser
// storage follows the read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, inPage, openApp, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import { ACCOUNT, PARTICIPANT, seedAccount, session } from '../lib/longHistory.js';

const COUNT = 3000;
const SPACING_MS = 2 * 3_600_000;
const LEVEL = 3;
const WAIT_MS = 120_000;
const now = Date.now();

// Every fourth round (the newest among them) a level-mode round; the newest at the test's start.
const round = (n) => {
  const startedAt = new Date(now - (COUNT - 1 - n) * SPACING_MS).toISOString();
  const base = { ...session(n), startedAt, endedAt: startedAt };
  return n % 4 === 3 ? { ...base, rhythmLevel: LEVEL } : base;
};
const rounds = Array.from({ length: COUNT }, (_, n) => round(n));

const suite = useDesktopSuite({ prepare: (profile) => void seedAccount(profile, COUNT, round) });

// The figures worked out here from the generated rounds, as the views define them.
const dayOf = (iso) => {
  const d = new Date(iso);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};
const days = new Set(rounds.map((r) => dayOf(r.startedAt)));
const streak = (() => {
  let count = 0;
  for (const cursor = new Date(dayOf(new Date(now).toISOString())); days.has(cursor.getTime()); cursor.setDate(cursor.getDate() - 1)) count += 1;
  return count;
})();
const sixDaysAgo = (() => {
  const d = new Date(now);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() - 6).getTime();
})();
const accuracy = Math.round((rounds[0].trials.filter((t) => t.correct).length / rounds[0].trials.length) * 100);

async function newestFirst(app, beforeByte, limit) {
  const read = await inPage(
    app,
    "return await window.__HOST__.invoke('read_training_sessions', { accountId: args[0], participantId: args[1], beforeByte: args[2], limit: args[3] });",
    ACCOUNT, PARTICIPANT, beforeByte, limit,
  );
  assert.equal(read.ok, true, read.error);
  return read.value;
}

test('a large history: home from the summary, the log paged newest first, records and leaderboard figures of the whole history', async () => {
  const { click, find } = pageSteps(suite.app, WAIT_MS);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await find(HOME);
  // The first start builds the summary; the next opens home from it.
  await waitUntil(async () => {
    const read = await inPage(suite.app, "return await window.__HOST__.invoke('read_training_summary', { accountId: args[0] });", ACCOUNT);
    return read.ok && read.value.current;
  }, WAIT_MS, 'no summary built');
  await closeApp(suite.app);
  suite.app = await openApp(suite.driver.url);
  const steps = pageSteps(suite.app, WAIT_MS);
  await steps.find(HOME);
  assert.equal((await texts(suite.app, '.rp-stats .rp-stat strong'))[0], String(COUNT));

  // Newest first, a page at a time, to the log's start.
  const ids = [];
  let before = null;
  do {
    const page = await newestFirst(suite.app, before, 500);
    assert.ok(page.sessions.length <= 500);
    ids.push(...page.sessions.map((s) => s.id));
    before = page.nextBefore;
  } while (before !== null);
  assert.deepEqual(ids, rounds.map((r) => r.id).reverse());

  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  assert.deepEqual(await texts(suite.app, '.rr-tile strong'), [
    String(COUNT),
    `${days.size}天`,
    `${rounds.filter((r) => Date.parse(r.startedAt) >= sixDaysAgo).length}次`,
    `${COUNT}分钟`,
    `${streak}天`,
  ]);
  await steps.click("//button[@role='tab'][contains(normalize-space(), '最近训练')]");
  assert.equal((await texts(suite.app, '.rr-panel .rr-row')).length, 60);

  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  await steps.find("//h1[normalize-space()='排行榜']");
  await steps.click("//button[@role='tab'][normalize-space()='全国榜']");
  await steps.find(`//p[contains(@class, 'lb-desc')][contains(normalize-space(), '第 ${LEVEL} 关')]`);
  assert.deepEqual(await texts(suite.app, '.lb-podium .lb-value'), [`${accuracy}%`]);
  await steps.click("//button[@role='tab'][normalize-space()='打卡榜']");
  await steps.find("//p[contains(@class, 'lb-desc')][normalize-space()='每天练一次，断一天从头算']");
  assert.deepEqual(await texts(suite.app, '.lb-podium .lb-value'), [`${streak} 天`]);
});

/** The account's recovery copy in browser storage and its partial flag. */
const recoveryCopy = async (app) => {
  const read = await inPage(
    app,
    "return { text: localStorage.getItem('velora-data-v1:' + args[0]), partial: localStorage.getItem('velora-data-v1:' + args[0] + ':partial') };",
    ACCOUNT,
  );
  assert.equal(read.ok, true, read.error);
  return read.value;
};

test('after the whole history was read, the recovery copy holds the log’s newest sessions as the disk holds them, within its limit', async () => {
  let copy;
  await waitUntil(async () => {
    copy = await recoveryCopy(suite.app);
    return copy.text !== null;
  }, WAIT_MS, 'no recovery copy written');
  assert.ok(copy.text.length <= 400000, `${copy.text.length} characters`);
  assert.equal(copy.partial, '1');
  const onDisk = readFileSync(join(suite.profile.dataDir, 'training', ACCOUNT, 'sessions.jsonl'), 'utf8')
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => JSON.parse(line))
    .reverse();
  const { sessions } = JSON.parse(copy.text);
  assert.ok(sessions.length > 10, `${sessions.length} sessions cached`);
  // The newest first, each as the disk holds it (an older, shorter one may fill the room left at the end).
  const byId = new Map(onDisk.map((r) => [r.id, r]));
  for (const cachedSession of sessions) assert.deepEqual(cachedSession, byId.get(cachedSession.id));
  assert.deepEqual(sessions.slice(0, 10), onDisk.slice(0, 10));
});
