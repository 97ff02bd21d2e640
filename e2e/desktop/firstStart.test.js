// The first start of an account whose log has no summary beside it (as a log
// of an earlier version has): home waits for the host to build the summary
// and opens from it, the history unread; the records view, which reads it
// whole, then gives home the same figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { waitUntil } from '../lib/desktop.js';
import { HOME, pageSteps } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { texts } from '../lib/desktopPage.js';
import { accountFolder, damageAnOldLine, seedPeopleAccount, setAsideFiles, WAIT_MS } from '../lib/damagedLineAccount.js';

const suite = useDesktopSuite({
  prepare: (profile) => {
    seedPeopleAccount(profile);
    damageAnOldLine(profile);
  },
});
const homeFigures = () => texts(suite.app, '.rp-stats .rp-stat strong');

test('a first start without a summary opens home from the one the host builds, the history unread', async () => {
  const steps = pageSteps(suite.app, WAIT_MS);
  assert.equal(existsSync(join(accountFolder(suite.profile), 'summary.json')), false);
  await steps.click("//input[@type='checkbox']");
  await steps.click("//button[contains(@class, 'lg-go')]");
  await steps.find(HOME);
  assert.deepEqual(setAsideFiles(suite.profile), [], 'the whole history was read');
  assert.ok(existsSync(join(accountFolder(suite.profile), 'summary.json')), 'no summary built');
  const fromSummary = await homeFigures();

  await steps.click("//button[contains(normalize-space(), '训练记录')]");
  await steps.find("//h1[normalize-space()='训练记录']");
  await waitUntil(async () => setAsideFiles(suite.profile).length === 1, WAIT_MS, 'the damaged line was not set aside');
  await steps.click("//button[contains(normalize-space(), '返回')]");
  await steps.find(HOME);
  assert.deepEqual(await homeFigures(), fromSummary);
});
