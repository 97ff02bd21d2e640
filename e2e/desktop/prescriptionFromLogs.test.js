// Home's prescription box in the desktop window, while the history is not
// loaded: it reads only the participant's newest rounds and marks done the
// items played since the prescription was made, without the whole history.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import { openWithDamagedLine, PEOPLE, seedPeopleAccount, setAsideFiles, WAIT_MS } from '../lib/damagedLineAccount.js';

const suite = useDesktopSuite({ prepare: seedPeopleAccount });

// 老李 played the log's newest round (the drum game, as the test began) and,
// six hours before, the beat game: only the first follows the prescription.
const [, , elder] = PEOPLE;
const prescription = {
  participantId: elder.id,
  type: 'unsteady',
  createdAt: new Date(Date.now() - 3_600_000).toISOString(),
  items: ['rhythmDrum', 'rhythm', 'rhythmFruit'].map((task) => ({ task, bpm: 66, level: 1, seconds: 45, why: '稳住每一拍' })),
};

const plant = (app) =>
  inPage(
    app,
    `localStorage.setItem('cv-rhythm-prescription-v1', args[0]);
     localStorage.setItem('tempovia-selected-participant-v1', args[1]);
     return true;`,
    JSON.stringify({ [elder.id]: prescription }),
    elder.id,
  );

const BOX = "//section[@aria-label='今日处方']";
const marks = () => texts(suite.app, '.rp-rx .rp-rx-mark');

test('home shows the prescription box from the newest rounds, without reading the whole history', async () => {
  await openWithDamagedLine(suite, { beforeRestart: plant });
  const steps = pageSteps(suite.app, WAIT_MS);
  await steps.find(BOX);
  assert.deepEqual(await texts(suite.app, '.rp-rx-count'), ['1/3']);
  assert.deepEqual(await marks(), ['✓', '2', '3']);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');

  // An item opens its game with the prescribed settings, not those of the participant's last rounds.
  await steps.click("(//button[contains(@class, 'rp-rx-item')])[2]");
  await steps.find("//*[contains(@class, 'rp-hint') and starts-with(normalize-space(), '训练处方：稳住每一拍')]");
  const shown = await inPage(
    suite.app,
    `return { bpm: document.querySelector("[aria-label='节拍速度']").value,
              pressed: [...document.querySelectorAll("button[aria-pressed='true']")].map((b) => b.textContent) };`,
  );
  assert.equal(shown.value.bpm, '66');
  assert.ok(shown.value.pressed.includes('初级'), shown.value.pressed.join(' '));
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);

  // Once another view has read the history, the box shows the same.
  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  await steps.find(BOX);
  assert.deepEqual(await texts(suite.app, '.rp-rx-count'), ['1/3']);
  assert.deepEqual(await marks(), ['✓', '2', '3']);
});
