// The leaderboard opened from home in the desktop window, while the history is
// not loaded: it reads only the newest part of the log, and shows the figures
// the whole history gives (as it does once another view has read it). The
// participants page, too, opens without the history; and so do the boards of
// a participant who never played a round with a level.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import { accountFolder, COUNT, openMembers, openWithDamagedLine, PEOPLE, seedPeopleAccount, setAsideFiles, WAIT_MS } from '../lib/damagedLineAccount.js';

// The second participant never played a round with a level: the boards' first choices need none read.
const NO_LEVELS = PEOPLE[1];
const withoutLevels = (record) => {
  if (record.participantId !== NO_LEVELS.id) return record;
  const { rhythmLevel: _level, ...free } = record;
  return free;
};
const suite = useDesktopSuite({ prepare: (profile) => seedPeopleAccount(profile, withoutLevels) });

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
  await openWithDamagedLine(suite);
  const steps = pageSteps(suite.app, WAIT_MS);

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
  const pick = async (person) => {
    await openMembers(suite.app);
    await steps.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${person.name}')]`);
    await steps.find(HOME);
  };
  await openMembers(suite.app);
  assert.deepEqual(await texts(suite.app, '.rhythm-member-count'), PEOPLE.map(() => `${COUNT / PEOPLE.length}次训练`));
  await steps.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${NO_LEVELS.name}')]`);
  await steps.find(HOME);
  assert.equal((await texts(suite.app, '.rp-stats .rp-stat strong'))[0], String(COUNT / PEOPLE.length));
  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  const withoutLevelsFromLogs = await everyBoard(suite.app);
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');
  await pick(PEOPLE[0]);
  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  // The records view read the whole history, and moved the damaged line aside.
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  assert.ok(existsSync(join(accountFolder(suite.profile), 'sessions.jsonl')));
  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  assert.deepEqual(await everyBoard(suite.app), fromLogs);
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  await pick(NO_LEVELS);
  await steps.click("//button[contains(normalize-space(), '排行榜')]");
  assert.deepEqual(await everyBoard(suite.app), withoutLevelsFromLogs);
});
