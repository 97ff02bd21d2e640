// Training data in the desktop program's own files: a finished round is in the
// account's session log on disk when the result shows, is read back from the
// files after a restart, and the files are for the user alone. A second start
// of the program brings the running window to the front and ends.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { BINARY, closeApp, inPage, makeProfile, openApp, startDriver, withTimeout } from '../lib/desktop.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const WAIT_MS = 20_000;
const literal = (text) => `'${text}'`;

let profile;
let driver;
let app;
before(async () => {
  profile = await makeProfile();
  driver = await startDriver(profile);
  app = await openApp(driver.url);
});
after(async () => {
  if (app) await closeApp(app);
  await driver?.stop();
  await profile?.remove();
});

const find = (xpath) => app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
const click = async (xpath) => (await find(xpath)).click();
const clickButton = (name) => click(`//button[normalize-space()=${literal(name)}]`);
const fill = async (label, value) => (await find(`//label[contains(normalize-space(), ${literal(label)})]//input`)).sendKeys(value);

async function signUpAndPlayOneRound() {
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
  await clickButton('分享卡'); // the result view is open
}

function modeOf(path) {
  return statSync(path).mode & 0o777;
}

test('a finished round is on disk when its result shows and is read back after a restart', async () => {
  await signUpAndPlayOneRound();
  const onDisk = readStoredSessions(profile);
  assert.equal(onDisk.length, 1, 'one session line in the account log');
  assert.equal(onDisk[0].task, 'rhythm');
  const sessionId = onDisk[0].id;
  const accountId = onDisk[0].accountId;

  // Owner-only files and folders.
  const folder = join(profile.dataDir, 'training', accountId);
  for (const path of [profile.dataDir, join(profile.dataDir, 'training'), folder]) assert.equal(modeOf(path), 0o700, path);
  for (const name of readdirSync(folder)) assert.equal(modeOf(join(folder, name)), 0o600, name);
  assert.equal(modeOf(join(profile.dataDir, 'corvina-auth.json')), 0o600);

  await closeApp(app);
  app = await openApp(driver.url);
  await find("//*[normalize-space()='让动作跟上节拍']");
  const read = await inPage(app, `return await window.__HOST__.invoke('read_training_account', { accountId: args[0] });`, accountId);
  assert.equal(read.ok, true, read.error);
  assert.deepEqual(
    read.value.sessions.map((s) => s.id),
    [sessionId],
  );
  assert.equal(read.value.meta.participants[0].name, '小红');
});

test('a second start brings the running window to the front and ends', async () => {
  await find("//*[normalize-space()='让动作跟上节拍']");
  const second = spawn(BINARY, [], { env: { ...process.env, ...profile.env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  second.stderr.on('data', (chunk) => (stderr += chunk));
  const code = await withTimeout(new Promise((ok) => second.once('exit', ok)), 30_000, 'the second start');
  assert.equal(code, 0, stderr);
  // The first program answered (and removed) the request and has the focus.
  assert.deepEqual(
    readdirSync(profile.dataDir).filter((n) => n.startsWith('.present-request-')),
    [],
  );
  await app.wait(async () => app.executeScript('return document.hasFocus();'), WAIT_MS, 'the first window did not get the focus');
  const still = await inPage(app, `return document.title;`);
  assert.equal(still.value, 'Tempovia');
});
