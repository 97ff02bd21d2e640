// The real front end in the real window: the agreement, a registration and
// the sign-in are kept in the shell's store file across a restart, and an
// account file that cannot be read is neither replaced nor read as empty.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../lib/desktop.js';
import { acceptAgreement, submitRegistration, waitForShown } from '../lib/desktopPage.js';

const TEACHER = { name: '王老师', phone: '13800000001', password: '12345678' };
const AUTH_FILE = 'corvina-auth.json';

/** A profile with a driver, cleaned up after `body` whatever happens. */
async function withProfile(body) {
  const profile = await makeProfile();
  const driver = await startDriver(profile);
  try {
    await body(profile, driver);
  } finally {
    await driver.stop();
    await profile.remove();
  }
}

async function withApp(driver, body) {
  const app = await openApp(driver.url);
  try {
    return await body(app);
  } finally {
    await closeApp(app);
  }
}

test('first start: agreement, registration, signed in; a restart remembers both from the store file', async () => {
  await withProfile(async (profile, driver) => {
    await withApp(driver, async (app) => {
      await acceptAgreement(app);
      await submitRegistration(app, TEACHER);
      await waitForShown(app, '.rhythm-account-menu', { text: '王老师' });
    });

    const path = join(profile.dataDir, AUTH_FILE);
    assert.ok(existsSync(path), `${AUTH_FILE} is in the data folder`);
    const text = await readFile(path, 'utf8');
    const stored = JSON.parse(text);
    assert.equal(text, JSON.stringify(stored, null, 2), 'one JSON object, two-space indented');
    const { accounts, currentAccountId } = stored.auth;
    assert.equal(accounts.length, 1);
    assert.equal(accounts[0].name, '王老师');
    assert.equal(accounts[0].phone, '13800000001');
    assert.equal(accounts[0].role, 'staff');
    assert.match(accounts[0].passwordHash, /^[0-9a-f]{64}$/);
    assert.match(accounts[0].salt, /^[0-9a-f]{32}$/);
    assert.equal(currentAccountId, accounts[0].id);

    await withApp(driver, async (app) => {
      await waitForShown(app, '.rhythm-account-menu', { text: '王老师' });
      assert.equal(await app.executeScript("return document.querySelectorAll('.lg-gate').length;"), 0);
      // Without the browser's recovery copy the sign-in can only come from the file.
      const dropped = await inPage(app, `localStorage.removeItem('corvina-auth-v1'); return true;`);
      assert.equal(dropped.ok, true, dropped.error);
      await app.navigate().refresh();
      await waitForShown(app, '.rhythm-account-menu', { text: '王老师' });
      // Issues met while loading are shown as soon as the signed-in frame is.
      const banner = await app.executeScript(
        "return document.querySelector('.rhythm-storage-issue')?.textContent ?? null;",
      );
      assert.equal(banner, null);
    });
  });
});

test('an account file that cannot be parsed stays byte for byte and registration fails with an error', async () => {
  await withProfile(async (profile, driver) => {
    const path = join(profile.dataDir, AUTH_FILE);
    const corrupt = '{"auth": {"accounts": [{"id": "a1", "phone": "13800000009", "role": "staff"';
    await mkdir(profile.dataDir, { recursive: true });
    await writeFile(path, corrupt);

    await withApp(driver, async (app) => {
      await acceptAgreement(app);
      await app.executeScript(
        `window.__issues = [];
         window.addEventListener('corvina-storage-issue', (e) => window.__issues.push(e.detail.message));`,
      );
      await submitRegistration(app, TEACHER);
      // An empty store here would have made this registrant the administrator.
      await waitForShown(app, '.auth-error', { text: '账号保存失败，请检查本机存储空间后重试' });
      const issues = await app.executeScript('return window.__issues;');
      assert.ok(issues.includes('账号数据文件读取失败，当前使用浏览器恢复缓存。'), JSON.stringify(issues));
      assert.equal(await app.executeScript("return document.querySelectorAll('.rhythm-account-menu').length;"), 0);
    });

    assert.equal(await readFile(path, 'utf8'), corrupt);
  });
});
