// The leaderboard opened from home in the desktop window, while the history is
// not loaded: it reads only the newest part of the log, and shows the figures
// the whole history gives (as it does once another view has read it). The
// participants page, too, opens without the history.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, existsSync, openSync, readFileSync, readdirSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, inPage, openApp, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import { ACCOUNT, PARTICIPANT, seedAccount, session } from '../../bench/historyAccount.mjs';

const COUNT = 3000;
const SPACING_MS = 2 * 3_600_000;
const WAIT_MS = 120_000;
const now = Date.now();
const PEOPLE = [
  { id: PARTICIPANT, name: '小红', birthDate: '2017-03-04' },
  { id: 'c0ffee00-2222-4222-8333-444455556666', name: '小刚', birthDate: '2016-08-09' },
  { id: 'c0ffee00-3333-4222-8333-444455556666', name: '老李' }, // no birth date: never on the age board
];

// Three participants, two games, level and free rounds, accuracies that move
// from round to round; the newest at the test's start.
const round = (n) => {
  const startedAt = new Date(now - (COUNT - 1 - n) * SPACING_MS).toISOString();
  const base = session(n);
  const every = 3 + (n % 5);
  return {
    ...base,
    startedAt,
    endedAt: startedAt,
    participantId: PEOPLE[n % 3].id,
    task: n % 2 === 0 ? 'rhythm' : 'rhythmDrum',
    trials: base.trials.map((t, i) => ({ ...t, correct: i % every !== 0 })),
    ...(n % 4 === 3 ? { rhythmLevel: 1 + (n % 3) } : {}),
  };
};

const folder = (profile) => join(profile.dataDir, 'training', ACCOUNT);

const suite = useDesktopSuite({
  prepare: (profile) => {
    seedAccount(profile, COUNT, round);
    const metaPath = join(folder(profile), 'meta.json');
    const meta = JSON.parse(readFileSync(metaPath, 'utf8'));
    const [template] = meta.participants;
    meta.participants = PEOPLE.map((p) => ({ ...template, ...p }));
    writeFileSync(metaPath, JSON.stringify(meta), { mode: 0o600 });
  },
});

// A line of last year damaged in place: the log keeps its length and last
// record, so the summary still covers it; a read of the whole history moves
// the line aside into a file of its own, a read of the newest part does not.
function damageAnOldLine(profile) {
  const log = join(folder(profile), 'sessions.jsonl');
  const at = readFileSync(log, 'latin1').indexOf('\n', 1000) + 1;
  const fd = openSync(log, 'r+');
  writeSync(fd, '#', at);
  closeSync(fd);
}
const setAsideFiles = (profile) => readdirSync(folder(profile)).filter((name) => name.startsWith('sessions.damaged-'));

const BOARDS = ['同龄榜', '全国榜', '进步榜', '打卡榜'];

/** The whole view's text on each board, in tab order. */
async function everyBoard(app) {
  const steps = pageSteps(app, WAIT_MS);
  await steps.find("//h1[normalize-space()='排行榜']");
  const shown = [];
  for (const board of BOARDS) {
    await steps.click(`//button[@role='tab'][starts-with(normalize-space(), '${board}')]`);
    await steps.find(`//button[@role='tab'][@aria-selected='true'][starts-with(normalize-space(), '${board}')]`);
    shown.push(await app.executeScript("return document.querySelector('.lb-view').textContent;"));
  }
  return shown;
}

test('the leaderboard from home reads the newest part of the log and shows the figures of the whole history', async () => {
  const first = pageSteps(suite.app, WAIT_MS);
  await first.click("//input[@type='checkbox']");
  await first.click("//button[contains(@class, 'lg-go')]");
  await first.find(HOME);
  await waitUntil(async () => {
    const read = await inPage(suite.app, "return await window.__HOST__.invoke('read_training_summary', { accountId: args[0] });", ACCOUNT);
    return read.ok && read.value.current;
  }, WAIT_MS, 'no summary built');
  await closeApp(suite.app);
  damageAnOldLine(suite.profile);
  suite.app = await openApp(suite.driver.url);
  const steps = pageSteps(suite.app, WAIT_MS);
  await steps.find(HOME);

  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  const fromLogs = await everyBoard(suite.app);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');
  assert.ok(fromLogs.some((text) => text.includes('小红（我）')));
  assert.ok(!fromLogs[1].includes('这个榜还没有人上榜'), 'nobody on the board of the newest level round');

  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  // The participants page counts each one's rounds from the summary (which,
  // like home's figures, still counts the damaged line), and home for the one
  // picked there comes from it too.
  await suite.app.executeScript("document.querySelector('.rp-menu').open = true;");
  await steps.click("//button[normalize-space()='训练对象']");
  await steps.find("//h1[normalize-space()='训练对象']");
  assert.deepEqual(await texts(suite.app, '.rhythm-member-count'), PEOPLE.map(() => `${COUNT / PEOPLE.length}次训练`));
  await steps.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${PEOPLE[1].name}')]`);
  await steps.find(HOME);
  assert.equal((await texts(suite.app, '.rp-stats .rp-stat strong'))[0], String(COUNT / PEOPLE.length));
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');
  await suite.app.executeScript("document.querySelector('.rp-menu').open = true;");
  await steps.click("//button[normalize-space()='训练对象']");
  await steps.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${PEOPLE[0].name}')]`);
  await steps.find(HOME);
  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  // The records view read the whole history, and moved the damaged line aside.
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  assert.ok(existsSync(join(folder(suite.profile), 'sessions.jsonl')));
  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  assert.deepEqual(await everyBoard(suite.app), fromLogs);
});
