// A level round the user ends after two taps, in the real window: it is saved
// and shown as ended early with what was played, and it passes nothing: no
// stars, no pass, no next level, no personal record, no leaderboard place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from 'selenium-webdriver';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { installBeatGrid, pressOnBeats } from '../lib/desktopBeats.js';
import { clickButton, POLL_MS, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const suite = useDesktopSuite();
const WAIT_MS = 30_000;

const shownText = (app, xpath) => app.findElements(By.xpath(xpath)).then((found) => found.length > 0);

test('a level round ended after two taps passes nothing', { timeout: 180_000 }, async () => {
  const { app } = suite;
  await signUpWithParticipant(app, '小红');
  await installBeatGrid(app);
  await clickButton(app, '切水果');
  await clickButton(app, '闯关');
  await clickButton(app, '开始第 1 关', { ms: WAIT_MS });
  // level 1 plays at 54 BPM; two presses on the first beats, then the pause dialog's end
  await pressOnBeats(app, { bpm: 54, leadIn: 3 }, [{ beat: 0, offset: 0 }, { beat: 1, offset: 0 }]);
  await app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await clickButton(app, '结束并保存本次练习', { ms: WAIT_MS });

  await waitForShown(app, '*', { text: '分享卡', ms: 60_000 });
  await waitForShown(app, '*', { text: '第 1 关 · 提前结束', ms: WAIT_MS });
  const page = await app.findElement(By.css('body')).getText();
  assert.match(page, /练了 \d+ 秒（本轮 30 秒），不计星级、过关和纪录/);
  assert.doesNotMatch(page, /过关$|个人新纪录|下一关/m);
  assert.equal(await shownText(app, "//*[contains(@aria-label, '颗星')]"), false, 'no stars are shown');

  await app.wait(() => readStoredSessions(suite.profile).length > 0, 15_000, 'the round was not saved', POLL_MS);
  const [session] = readStoredSessions(suite.profile);
  assert.equal(session.endedEarly, true);
  assert.equal(session.rhythmLevel, 1);

  // the level map keeps level 2 locked
  await clickButton(app, '调整参数');
  await clickButton(app, '闯关');
  await waitForShown(app, '[aria-label="第 2 关，未解锁"]', { ms: WAIT_MS });
  assert.equal(await shownText(app, "//*[@aria-label='第 1 关，0 颗星']"), true);

  // and the week's leaderboard of the level is empty
  await clickButton(app, '‹ 返回');
  await clickButton(app, '排行榜 ›', { ms: WAIT_MS });
  await waitForShown(app, '*', { text: '这个榜还没有人上榜', ms: WAIT_MS });
});
