// A 3,000-session account of three participants with a damaged line of last
// year, for desktop tests that prove a view did without the whole history:
// a read of the whole history moves the damaged line aside into a file of its
// own, a read through the summaries or the newest part of the log does not.
import { closeSync, openSync, readFileSync, readdirSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { inPage, closeApp, openApp, waitUntil } from './desktop.js';
import { HOME, pageSteps } from './desktopFlows.js';
import { ACCOUNT, PARTICIPANT, seedAccount, session } from './longHistory.js';

export { ACCOUNT };
export const COUNT = 3000;
export const WAIT_MS = 120_000;
const SPACING_MS = 2 * 3_600_000;
const now = Date.now();
export const PEOPLE = [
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

export const accountFolder = (profile) => join(profile.dataDir, 'training', ACCOUNT);

/** The suite's `prepare`: the account's log (each round through `shape`, given its number) and a meta file naming the three. */
export function seedPeopleAccount(profile, shape = (record) => record) {
  seedAccount(profile, COUNT, (n) => shape(round(n), n));
  const metaPath = join(accountFolder(profile), 'meta.json');
  const meta = JSON.parse(readFileSync(metaPath, 'utf8'));
  const [template] = meta.participants;
  meta.participants = PEOPLE.map((p) => ({ ...template, ...p }));
  writeFileSync(metaPath, JSON.stringify(meta), { mode: 0o600 });
}

// The log keeps its length and last record, so the summary still covers it.
export function damageAnOldLine(profile) {
  const log = join(accountFolder(profile), 'sessions.jsonl');
  const at = readFileSync(log, 'latin1').indexOf('\n', 1000) + 1;
  const fd = openSync(log, 'r+');
  writeSync(fd, '#', at);
  closeSync(fd);
}

export const setAsideFiles = (profile) => readdirSync(accountFolder(profile)).filter((name) => name.startsWith('sessions.damaged-'));

/** Once the account's summary covers its log, damages a line and starts the program again, on home. */
export async function restartWithDamagedLine(suite) {
  await waitUntil(async () => {
    const read = await inPage(suite.app, "return await window.__HOST__.invoke('read_training_summary', { accountId: args[0] });", ACCOUNT);
    return read.ok && read.value.current;
  }, WAIT_MS, 'no summary built');
  await closeApp(suite.app);
  damageAnOldLine(suite.profile);
  suite.app = await openApp(suite.driver.url);
  await pageSteps(suite.app, WAIT_MS).find(HOME);
}

/**
 * Notes, in the page, whether the set-aside banner (shown once the whole
 * history was read) was there when a game's settings first appeared: read
 * `window.__settingsSeen` after they did.
 */
export const watchSettings = (app) =>
  inPage(
    app,
    `window.__settingsSeen = undefined;
     const seen = () => {
       if (window.__settingsSeen || !document.querySelector("section[aria-label='训练设置']")) return;
       window.__settingsSeen = { bannerShown: document.querySelector('.rhythm-storage-issue') !== null };
       observer.disconnect();
     };
     const observer = new MutationObserver(seen);
     observer.observe(document.body, { childList: true, subtree: true });
     return true;`,
  );

/**
 * Past the agreement to home, once the summary is built; then damages a line
 * and starts the program again, on home. `beforeRestart`, given the program,
 * runs before it is closed (to plant browser storage).
 */
export async function openWithDamagedLine(suite, { beforeRestart } = {}) {
  const first = pageSteps(suite.app, WAIT_MS);
  await first.click("//input[@type='checkbox']");
  await first.click("//button[contains(@class, 'lg-go')]");
  await first.find(HOME);
  await beforeRestart?.(suite.app);
  await restartWithDamagedLine(suite);
}

/** From home to the participants page, through the top bar's menu. */
export async function openMembers(app) {
  const steps = pageSteps(app, WAIT_MS);
  await app.executeScript("document.querySelector('.rp-menu').open = true;");
  await steps.click("//button[normalize-space()='训练对象']");
  await steps.find("//h1[normalize-space()='训练对象']");
}
