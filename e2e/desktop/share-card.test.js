// The share card inside the desktop program: a round of the beat-hit game
// ended at once, then "分享卡" on its result page; the save dialog (answered
// by the test seam with a path in the profile) gets the PNG written whole,
// and its pixels show the card.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { By, until } from 'selenium-webdriver';
import { inPage } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { assertShowsShareCard, pngPixelStats } from '../lib/pngPixels.js';

const suite = useDesktopSuite({ saveAs: '成绩卡/card.png' });

const WAIT_MS = 20_000;
const literal = (text) => `'${text}'`;
const find = (xpath) => suite.app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
const button = (name) => find(`//button[normalize-space()=${literal(name)}]`);
const click = async (xpath) => (await find(xpath)).click();
const clickButton = async (name) => (await button(name)).click();
const fill = async (label, value) => (await find(`//label[contains(normalize-space(), ${literal(label)})]//input`)).sendKeys(value);

test('saving the share card writes the PNG to the path the save dialog returned', async () => {
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await clickButton('注册');
  await fill('姓名或昵称', '王老师');
  await fill('手机号码', '13800000001');
  await fill('登录密码', '12345678');
  await fill('确认密码', '12345678');
  await clickButton('注册并登录');
  await find("//*[normalize-space()='建立训练对象']");
  await fill('姓名', '小红');
  await click("//*[@role='radio' and normalize-space()='女']");
  await clickButton('保存并开始训练');

  await find("//*[normalize-space()='让动作跟上节拍']");
  await click("//button[contains(normalize-space(), '节拍命中')]");
  await clickButton('自由练习');
  await clickButton('不限时');
  await clickButton('开始训练');
  await clickButton('完成训练');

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
