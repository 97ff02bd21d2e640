// Adding a participant in the desktop window while home and the participants
// page come from the account's summaries: only the meta file is written, the
// history stays unread (its damaged line is not set aside), and the
// participant is there after the program starts again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, openApp, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import {
  accountFolder,
  COUNT,
  openMembers,
  openWithDamagedLine,
  PEOPLE,
  restartWithDamagedLine,
  seedPeopleAccount,
  setAsideFiles,
  WAIT_MS,
  watchSettings,
} from '../lib/damagedLineAccount.js';

const suite = useDesktopSuite({ prepare: seedPeopleAccount });
const NEW = '小丽';
const bytesOf = (name) => readFileSync(join(accountFolder(suite.profile), name));

/** Each listed participant's name and count on the participants page. */
const counts = (app) =>
  app.executeScript(
    "return Object.fromEntries([...document.querySelectorAll('.rhythm-member-list button')].map((b) => [b.querySelector('strong').textContent, b.querySelector('.rhythm-member-count').textContent]));",
  );
const expectedCounts = { ...Object.fromEntries(PEOPLE.map((p) => [p.name, `${COUNT / PEOPLE.length}次训练`])), [NEW]: '0次训练' };
const selectedOnHome = (app) =>
  app.executeScript("const s = document.querySelector(\"select[aria-label='当前训练对象']\"); return s.options[s.selectedIndex].textContent;");

test('a participant added on the participants page is stored without reading the history', async () => {
  await openWithDamagedLine(suite);
  const logBefore = bytesOf('sessions.jsonl');
  const steps = pageSteps(suite.app, WAIT_MS);

  await openMembers(suite.app);
  await steps.fill('姓名', NEW);
  await steps.click("//*[@role='radio' and normalize-space()='女']");
  await steps.clickButton('保存并开始训练');
  await steps.find(HOME);
  await waitUntil(async () => (await selectedOnHome(suite.app)) === NEW, WAIT_MS, 'home does not show the new participant');
  assert.equal((await texts(suite.app, '.rp-stats .rp-stat strong'))[0], '0');

  await openMembers(suite.app);
  assert.deepEqual(await counts(suite.app), expectedCounts);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');
  const meta = bytesOf('meta.json');
  const stored = JSON.parse(meta.toString('utf8')).participants;
  assert.deepEqual(stored.map((p) => p.name), [...PEOPLE.map((p) => p.name), NEW]);
  assert.deepEqual(bytesOf('sessions.jsonl'), logBefore);

  await closeApp(suite.app);
  suite.app = await openApp(suite.driver.url);
  const again = pageSteps(suite.app, WAIT_MS);
  await again.find(HOME);
  assert.equal(await selectedOnHome(suite.app), NEW);
  await openMembers(suite.app);
  assert.deepEqual(await counts(suite.app), expectedCounts);
  assert.deepEqual(bytesOf('sessions.jsonl'), logBefore);

  // The records view reads the history whole: it sets the damaged line aside
  // and finds nothing in the meta file to write back.
  await again.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${PEOPLE[0].name}')]`);
  await again.find(HOME);
  await again.click("//button[contains(normalize-space(), '训练记录')]");
  await again.find("//h1[normalize-space()='训练记录']");
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  await again.click("//button[contains(normalize-space(), '返回')]");
  await again.find(HOME);
  await openMembers(suite.app);
  const afterWholeRead = await counts(suite.app);
  assert.equal(afterWholeRead[NEW], '0次训练');
  assert.equal(Object.values(afterWholeRead).reduce((sum, text) => sum + parseInt(text, 10), 0), COUNT - 1);
  assert.deepEqual(bytesOf('meta.json'), meta);

  // The new participant's first beat game starts from the log's end, without the history, as anyone's does.
  await restartWithDamagedLine(suite);
  const fresh = pageSteps(suite.app, WAIT_MS);
  await openMembers(suite.app);
  await fresh.click(`//div[contains(@class, 'rhythm-member-list')]//button[contains(normalize-space(), '${NEW}')]`);
  await fresh.find(HOME);
  await watchSettings(suite.app);
  await fresh.click("//button[contains(normalize-space(), '节拍命中')]");
  await fresh.find("//section[@aria-label='训练设置']");
  assert.deepEqual(await suite.app.executeScript('return window.__settingsSeen;'), { bannerShown: false }, 'the settings waited for the whole history');
});
