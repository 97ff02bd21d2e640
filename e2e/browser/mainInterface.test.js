import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/browser.js';
import { useBrowserSuite } from '../lib/browserSuite.js';

const suite = useBrowserSuite();

test('agreement, registration, a new participant, home, training settings and back', async () => {
  const { page, errors, context } = await openApp(suite.browser, suite.server.url);

  await page.getByRole('checkbox').check();
  await page.click('.lg-go');
  await page.getByRole('button', { name: '注册', exact: true }).click();
  await page.getByLabel('姓名或昵称').fill('王老师');
  await page.getByLabel('手机号码').fill('13800000001');
  await page.getByLabel('登录密码').fill('12345678');
  await page.getByLabel('确认密码').fill('12345678');
  await page.getByRole('button', { name: '注册并登录' }).click();

  // A new account has nobody to train yet: the members view opens by itself.
  await page.getByRole('heading', { name: '建立训练对象' }).waitFor();
  await page.getByRole('textbox', { name: '姓名' }).fill('小红');
  await page.getByLabel('出生年份').pressSequentially('2015');
  await page.keyboard.type('02');
  await page.keyboard.type('28');
  assert.equal(await page.getByLabel('出生日').inputValue(), '28', 'the focus moved on from year to month to day');
  await page.getByRole('radio', { name: '女' }).click();
  await page.getByRole('button', { name: '保存并开始训练' }).click();

  await page.getByRole('heading', { name: '让动作跟上节拍' }).waitFor();
  const stored = await page.evaluate(() => {
    const auth = JSON.parse(localStorage.getItem('corvina-auth-v1'));
    const data = JSON.parse(localStorage.getItem(`velora-data-v1:${auth.currentAccountId}`));
    return { participants: data.participants, selected: localStorage.getItem('tempovia-selected-participant-v1') };
  });
  assert.equal(stored.participants.length, 1);
  assert.equal(stored.participants[0].name, '小红');
  assert.equal(stored.participants[0].birthDate, '2015-02-28');
  assert.equal(stored.selected, stored.participants[0].id);
  assert.match(await page.getByRole('combobox', { name: '当前训练对象' }).locator('option:checked').innerText(), /^小红 · \d+ 岁$/);
  assert.equal(await page.locator('.rp-scene').count(), 11);

  // The keyboard reaches a scene card and opens its settings.
  await page.getByRole('button', { name: /节拍命中/ }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('region', { name: '训练设置' }).waitFor();
  await page.getByRole('button', { name: '自由练习' }).click();
  await page.getByRole('button', { name: '加快 1 拍' }).click();
  assert.equal(await page.getByRole('slider', { name: '节拍速度' }).inputValue(), '55');
  await page.getByRole('button', { name: '声音与设备 ›' }).click();
  await page.getByRole('complementary', { name: '声音与设备' }).waitFor();
  await page.getByRole('button', { name: '关闭' }).click();
  assert.equal(await page.evaluate(() => localStorage.getItem('cv-rhythm-play-mode')), 'free');

  await page.getByRole('button', { name: '‹ 返回' }).click();
  await page.getByRole('heading', { name: '让动作跟上节拍' }).waitFor();
  await page.getByText('v0.159.0').waitFor();

  assert.deepEqual(errors, []);
  await context.close();
});
