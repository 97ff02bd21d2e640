// Ending beat-hit rounds inside the desktop program. A round ended before its
// first beat stores nothing and says so. A round ended after a missed beat
// is saved, and "分享卡" on its result page has the save dialog (answered by
// the test seam with a path in the profile) get the PNG written whole, its
// pixels showing the card, with the permissions the user's umask gives. The second test goes on from where the first ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { inPage } from '../lib/desktop.js';
import { pageSteps, SECOND_BEAT, signUpWithParticipant, startBeatRound } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { assertShowsShareCard, pngPixelStats } from '../lib/pngPixels.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const suite = useDesktopSuite({ saveAs: '成绩卡/card.png' });

test('a round ended before its first beat is not saved, and the window says so', async () => {
  const { find, clickButton } = pageSteps(suite.app);
  await signUpWithParticipant(suite.app);
  await startBeatRound(suite.app);
  await clickButton('完成训练');
  await find("//*[@role='alert' and contains(normalize-space(), '本轮没有记录到任何一拍，成绩没有保存。')]");
  assert.deepEqual(readStoredSessions(suite.profile), []);
  await clickButton('返回');
  await find("//button[normalize-space()='开始训练']");
});

test('saving the share card writes the PNG to the path the save dialog returned', async () => {
  const { find, clickButton } = pageSteps(suite.app);
  await clickButton('开始训练');
  await find(SECOND_BEAT);
  await clickButton('完成训练');

  await clickButton('分享卡');
  await find("//*[normalize-space()='已保存，可以发给家长']");
  assert.ok(existsSync(suite.savePath), 'the PNG is at the chosen path');
  // the program's own files are private, but a saved card is the user's to share
  assert.equal(statSync(suite.savePath).mode & 0o777, 0o666 & ~process.umask());
  const bytes = await readFile(suite.savePath);
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const stats = await inPage(suite.app, `return await (${pngPixelStats.toString()})(args[0]);`, bytes.toString('base64'));
  assert.equal(stats.ok, true, stats.error);
  // a round without a tap earns no stars
  assertShowsShareCard(stats.value, { stars: false });
});
