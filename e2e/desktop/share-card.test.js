// Ending beat-hit rounds inside the desktop program. A round ended before its
// first beat stores nothing and says so. A round ended after a missed beat
// is saved, and "分享卡" on its result page has the save dialog (answered by
// the test seam with a path in the profile) get the PNG written whole, its
// pixels showing the card. The second test goes on from where the first ends.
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

const storedSessions = async () => {
  const read = await inPage(
    suite.app,
    `const host = window.__HOST__;
     const path = 'corvina-data.json';
     const rid = (await host.invoke('plugin:store|get_store', { path })) ?? (await host.invoke('plugin:store|load', { path }));
     const entries = await host.invoke('plugin:store|entries', { rid });
     const [, data] = entries.find(([k]) => /^primary:./.test(k));
     return data.sessions.length;`,
  );
  assert.equal(read.ok, true, read.error);
  return read.value;
};

test('a round ended before its first beat is not saved, and the window says so', async () => {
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
  await find("//*[@role='alert' and contains(normalize-space(), '本轮没有记录到任何一拍，成绩没有保存。')]");
  assert.equal(await storedSessions(), 0);
  await clickButton('返回');
  await button('开始训练');
});

test('saving the share card writes the PNG to the path the save dialog returned', async () => {
  await clickButton('开始训练');
  // unlimited rounds count the beats begun: from the second on, the first is a missed beat of the round
  await find("//*[starts-with(@aria-label, '第 ') and substring-after(@aria-label, '第 ') != '0 拍' and substring-after(@aria-label, '第 ') != '1 拍']");
  await clickButton('完成训练');

  await clickButton('分享卡');
  await find("//*[normalize-space()='已保存，可以发给家长']");
  assert.ok(existsSync(suite.savePath), 'the PNG is at the chosen path');
  const bytes = await readFile(suite.savePath);
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
  const stats = await inPage(suite.app, `return await (${pngPixelStats.toString()})(args[0]);`, bytes.toString('base64'));
  assert.equal(stats.ok, true, stats.error);
  // a round without a tap earns no stars
  assertShowsShareCard(stats.value, { stars: false });
});
