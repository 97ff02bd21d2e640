// The assessment report's PDF export inside the desktop program: a stored
// assessment (built by the front end's own record code) is opened from the
// records view, "导出 PDF" is pressed, and the save dialog (answered by the
// test seam with a path in the profile) gets a three-page PDF written whole.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { By, until } from 'selenium-webdriver';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { acceptAgreement, submitRegistration, waitForShown, fieldLabelled } from '../lib/desktopPage.js';
import { storeAssessment } from '../lib/storedAssessment.js';

const suite = useDesktopSuite({ saveAs: '报告/report.pdf' });

const WAIT_MS = 30_000;
const find = (xpath) => suite.app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
const clickButton = async (text) => (await find(`//button[contains(normalize-space(), '${text}')]`)).click();

test('exporting a stored assessment report writes a three-page PDF to the chosen path', { timeout: 180_000 }, async () => {
  await acceptAgreement(suite.app);
  await submitRegistration(suite.app, { name: '王老师', phone: '13800000001', password: '12345678' });
  await waitForShown(suite.app, 'h1,h2', { text: '建立训练对象' });
  await fieldLabelled(suite.app, '姓名').sendKeys('小红');
  await (await find("//*[@role='radio' and normalize-space()='女']")).click();
  await clickButton('保存并开始训练');
  await waitForShown(suite.app, '*', { text: '让动作跟上节拍' });

  // The record goes into the shell's data file; the page reads it back on reload.
  await storeAssessment(suite.app, suite.profile.root);

  await clickButton('训练记录');
  await clickButton('评估 1');
  await clickButton('节拍评估');
  await clickButton('导出 PDF');
  const outcome = await Promise.race([
    find("//*[starts-with(normalize-space(), 'PDF 已保存到')]").then(() => ''),
    find("//*[starts-with(normalize-space(), '导出失败')]").then((el) => el.getText()),
  ]);
  assert.equal(outcome, '', 'the export reports no failure');
  assert.ok(existsSync(suite.savePath), 'the PDF is at the chosen path');
  const bytes = await readFile(suite.savePath);
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  assert.ok(bytes.length > 20000, `PDF of ${bytes.length} bytes`);
  const pages = bytes.toString('latin1').match(/\/Type \/Page[^s]/g) ?? [];
  assert.equal(pages.length, 3);
});
