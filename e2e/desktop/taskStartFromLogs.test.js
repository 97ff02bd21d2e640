// Starting a beat game in the desktop window while the history is not loaded:
// its settings come from the participant's newest rounds in the log, the same
// as the whole history gives, and a round can be played and saved while the
// whole history is still being read behind it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { closeApp, inPage, openApp } from '../lib/desktop.js';
import { HOME, pageSteps, SECOND_BEAT } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { accountFolder, COUNT, openWithDamagedLine, seedPeopleAccount, setAsideFiles, WAIT_MS, watchSettings } from '../lib/damagedLineAccount.js';
import { PARTICIPANT } from '../lib/longHistory.js';

// Tempos that change from round to round, so a start taken from the wrong round shows another one.
// The first participant's newest free rounds of the beat game lie weeks back
// (the log's end must be widened to reach them), the last two of them all hits
// (smart tempo speeds up); her level rounds of it climb four levels over the year.
const newestFree = COUNT - 200;
function withTempos(record, n) {
  const shaped = { ...record, bpm: 48 + 6 * (n % 7) };
  if (record.participantId !== PARTICIPANT) return shaped;
  if (n % 4 === 3) return { ...shaped, task: 'rhythm', rhythmLevel: 1 + (Math.floor(n / 4) % 4) };
  if (record.task !== 'rhythm') return shaped;
  if (n >= newestFree) return { ...shaped, task: 'rhythmDrum' };
  if (n >= newestFree - 15) return { ...shaped, trials: shaped.trials.map((t) => ({ ...t, correct: true })) };
  return shaped;
}
const suite = useDesktopSuite({ prepare: (profile) => seedPeopleAccount(profile, withTempos) });

const BEAT_GAME = "//button[contains(normalize-space(), '节拍命中')]";
const SETTINGS = "//section[@aria-label='训练设置']";
/** The value of a script run in the page; its error fails the test. */
async function pageValue(app, body, ...args) {
  const run = await inPage(app, body, ...args);
  assert.ok(run.ok, run.error);
  return run.value;
}

/** What the settings view shows of the start: tempo, difficulty, hint; and each level's stars in level mode. */
async function startShown(app) {
  const steps = pageSteps(app, WAIT_MS);
  await steps.find(SETTINGS);
  await steps.click("//section[@aria-label='训练设置']//button[normalize-space()='自由练习']");
  const free = await pageValue(
    app,
    `return {
       bpm: document.querySelector("[aria-label='节拍速度']")?.value,
       difficulty: [...document.querySelectorAll("button[aria-pressed='true']")].map((b) => b.textContent).filter((t) => ['初级', '中级', '高级'].includes(t)),
       hint: document.querySelector('.rp-hint')?.textContent ?? '',
     };`,
  );
  await steps.click("//section[@aria-label='训练设置']//button[normalize-space()='闯关']");
  await steps.find("//*[contains(@class, 'level-map')]");
  const levels = await pageValue(app, "return [...document.querySelectorAll('.level-map-grid [aria-label]')].map((e) => e.getAttribute('aria-label'));");
  await steps.click("//section[@aria-label='训练设置']//button[normalize-space()='自由练习']");
  return { ...free, levels };
}

test('a beat game starts from the newest rounds in the log, as the whole history starts it', async () => {
  await openWithDamagedLine(suite);
  const steps = pageSteps(suite.app, WAIT_MS);
  await watchSettings(suite.app);
  await steps.click(BEAT_GAME);
  const fromLogs = await startShown(suite.app);
  const seen = await pageValue(suite.app, 'return window.__settingsSeen;');
  assert.deepEqual(seen, { bannerShown: false }, 'the settings waited for the whole history');
  assert.match(fromLogs.hint, /提速/);
  assert.deepEqual(fromLogs.levels.slice(0, 6).map((l) => /[123] 颗星/.test(l)), [true, true, true, true, false, false]);

  // The history is read behind the settings; once it is, the game starts the same from it.
  await steps.find(`//*[contains(@class, 'rhythm-storage-issue')]`);
  assert.equal(setAsideFiles(suite.profile).length, 1);
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  await steps.click(BEAT_GAME);
  assert.deepEqual(await startShown(suite.app), fromLogs);
});

test('a round started before the history is read is saved and shown with it', async () => {
  await closeApp(suite.app);
  suite.app = await openApp(suite.driver.url);
  const steps = pageSteps(suite.app, WAIT_MS);
  await steps.find(HOME);
  await steps.click(BEAT_GAME);
  await steps.click("//section[@aria-label='训练设置']//button[normalize-space()='自由练习']");
  await steps.clickButton('不限时');
  await steps.clickButton('开始训练');
  await steps.find(SECOND_BEAT);
  await steps.clickButton('完成训练');
  // The result compares the round with every earlier one of its kind: the history was read behind it.
  const shown = await steps.find("//*[contains(normalize-space(), '这个游戏第 ')]");
  const lines = readFileSync(join(accountFolder(suite.profile), 'sessions.jsonl'), 'utf8').split('\n').filter(Boolean);
  const records = lines.flatMap((line) => {
    try {
      return [JSON.parse(line)];
    } catch {
      return [];
    }
  });
  const saved = records.at(-1);
  assert.ok(Date.now() - Date.parse(saved.startedAt) < WAIT_MS * 2, 'the round was not saved');
  const sameKind = records.filter(
    (r) => r.participantId === saved.participantId && r.task === 'rhythm' && !r.rhythmLevel && r.bpm === saved.bpm && r.startLevel === saved.startLevel,
  );
  assert.ok(sameKind.length > 1);
  assert.match(await shown.getText(), new RegExp(`这个游戏第 ${sameKind.length} 次`));
});
