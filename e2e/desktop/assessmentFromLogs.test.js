// The beat assessment started from home in the desktop window, while the
// history is not loaded: it is played, saved and reported without reading the
// sessions. The log on disk gains its line and keeps every byte before it;
// the damaged line stays where it is until the records view reads the whole
// history, which then lists the assessment.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { installBeatGrid, pressOnBeats } from '../lib/desktopBeats.js';
import { clickButton, texts } from '../lib/desktopPage.js';
import { accountFolder, openWithDamagedLine, PEOPLE, seedPeopleAccount, setAsideFiles, WAIT_MS } from '../lib/damagedLineAccount.js';

const suite = useDesktopSuite({ prepare: (profile) => seedPeopleAccount(profile) });
const BPM = 54;
const logOf = () => readFileSync(join(accountFolder(suite.profile), 'sessions.jsonl'));

test('the assessment from home is saved and reported without reading the history', { timeout: 300_000 }, async () => {
  await openWithDamagedLine(suite);
  const steps = pageSteps(suite.app, WAIT_MS);
  const before = logOf();

  await installBeatGrid(suite.app);
  await clickButton(suite.app, '开始节拍评估');
  await clickButton(suite.app, '开始评估');
  await pressOnBeats(suite.app, { bpm: BPM, leadIn: 3 }, [0, 2, 4, 6, 8].map((beat) => ({ beat, offset: 0 })));
  // it runs its full minute
  await steps.find("//*[normalize-space()='节拍评估报告']");
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');

  // One line more on disk, every byte before it as it was.
  const after = logOf();
  assert.ok(after.subarray(0, before.length).equals(before), 'the lines before the assessment changed');
  const added = after.subarray(before.length).toString('utf8');
  assert.equal(added.split('\n').length, 2, `more than one line added: ${added.slice(0, 200)}`);
  const saved = JSON.parse(added);
  assert.equal(saved.protocolVersion, 'rhythm-assessment-v1');
  assert.ok(PEOPLE.some((p) => p.id === saved.participantId));

  await clickButton(suite.app, '返回首页');
  await steps.find(HOME);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'home read the whole history');

  // The records view reads it whole: the damaged line moves aside, and the assessment is listed.
  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  await steps.click("//button[@role='tab'][normalize-space()='评估 1']");
  assert.equal((await texts(suite.app, '.rr-row')).length, 1);
  await steps.click("//button[contains(@class, 'rr-row')]");
  await steps.find("//*[normalize-space()='节拍评估报告']");
});
