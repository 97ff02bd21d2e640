import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/browser.js';
import { useBrowserSuite } from '../lib/browserSuite.js';

const suite = useBrowserSuite();

test('first start: agreement, registration, signed in; a reload remembers both', async () => {
  const { page, errors, context } = await openApp(suite.browser, suite.server.url);

  await page.waitForSelector('.lg-gate');
  await page.click('.lg-go');
  assert.equal(await page.locator('.lg-check.warn').count(), 1, 'an unticked box warns');
  await page.getByRole('button', { name: '《用户协议》' }).click();
  await page.getByRole('dialog', { name: '用户协议' }).waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('checkbox').check();
  await page.click('.lg-go');

  await page.getByRole('button', { name: '注册', exact: true }).click();
  await page.getByLabel('姓名或昵称').fill('王老师');
  await page.getByLabel('手机号码').fill('+86 138-0000-0001');
  assert.equal(await page.getByLabel('手机号码').inputValue(), '86138000000', 'the phone field keeps digits only');
  await page.getByLabel('手机号码').fill('13800000001');
  await page.getByLabel('登录密码').fill('12345678');
  await page.getByLabel('确认密码').fill('12345678');
  await page.getByRole('button', { name: '注册并登录' }).click();
  await page.locator('.rhythm-account-menu', { hasText: '王老师管理员' }).waitFor();

  const stored = await page.evaluate(() => ({
    agreement: localStorage.getItem('cv-rhythm-agreement'),
    auth: JSON.parse(localStorage.getItem('corvina-auth-v1')),
  }));
  assert.equal(stored.agreement, '1');
  assert.equal(stored.auth.accounts.length, 1);
  assert.equal(stored.auth.accounts[0].role, 'staff');
  assert.match(stored.auth.accounts[0].passwordHash, /^[0-9a-f]{64}$/);
  assert.equal(stored.auth.currentAccountId, stored.auth.accounts[0].id);

  await page.reload();
  await page.locator('.rhythm-account-menu', { hasText: '王老师管理员' }).waitFor();
  assert.equal(await page.locator('.lg-gate').count(), 0, 'the agreement is not asked again');

  await page.getByRole('button', { name: '退出登录' }).click();
  await page.getByRole('button', { name: '进入Tempovia' }).waitFor();
  await page.getByLabel('手机号码').fill('13800000001');
  await page.getByLabel('登录密码').fill('wrong-password');
  await page.getByRole('button', { name: '进入Tempovia' }).click();
  await page.locator('.auth-error', { hasText: '手机号或密码错误' }).waitFor();
  await page.getByLabel('登录密码').fill('12345678');
  await page.getByRole('button', { name: '进入Tempovia' }).click();
  await page.locator('.rhythm-account-menu', { hasText: '王老师管理员' }).waitFor();

  assert.deepEqual(errors, []);
  await context.close();
});
