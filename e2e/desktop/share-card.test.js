// The share card inside the desktop program: a round of the beat-hit game
// ended at once, then "分享卡" on its result page; the save dialog (answered
// by the test seam with a path in the profile) gets the PNG written whole,
// and its pixels show the card.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { inPage } from '../lib/desktop.js';
import { pageSteps, playEmptyBeatRound, signUpWithParticipant } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { assertShowsShareCard, pngPixelStats } from '../lib/pngPixels.js';

const suite = useDesktopSuite({ saveAs: '成绩卡/card.png' });

test('saving the share card writes the PNG to the path the save dialog returned', async () => {
  const { find, clickButton } = pageSteps(suite.app);
  await signUpWithParticipant(suite.app);
  await playEmptyBeatRound(suite.app);

  await clickButton('分享卡');
  await find("//*[normalize-space()='已保存，可以发给家长']");
  assert.ok(existsSync(suite.savePath), 'the PNG is at the chosen path');
  const bytes = await readFile(suite.savePath);
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const stats = await inPage(suite.app, `return await (${pngPixelStats.toString()})(args[0]);`, bytes.toString('base64'));
  assert.equal(stats.ok, true, stats.error);
  // a round without taps earns no stars
  assertShowsShareCard(stats.value, { stars: false });
});
