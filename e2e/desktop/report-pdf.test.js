// The assessment report's PDF export inside the desktop program: stored
// assessments (built by the front end's own record code and appended to the
// account's session log) are opened from the records view, "导出 PDF" is
// pressed, and the save dialog (answered by the test seam with a path in the
// profile) gets the PDF written whole: three
// pages for a usual run, more record pages for a long per-beat table, and no
// detail page, with a word why, for a run without a conclusion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { By, until } from 'selenium-webdriver';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton as clickIn, signUpWithParticipant } from '../lib/desktopPage.js';
import { storeAssessments } from '../lib/storedAssessment.js';
import { inPage } from '../lib/desktop.js';
import { pageTextLines, pdfPageImages } from '../lib/pdfPages.js';

const suite = useDesktopSuite({ saveAs: '报告/report.pdf' });

const WAIT_MS = 30_000;
const find = (xpath) => suite.app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
const clickButton = (text) => clickIn(suite.app, text, { ms: WAIT_MS });

const pageCount = (bytes) => (bytes.toString('latin1').match(/\/Type \/Page[^s]/g) ?? []).length;

/** The lines of text of each records page (the pages after the first `skip`), read from the PDF's page images. */
async function recordsPagesLines(bytes, skip) {
  const images = pdfPageImages(bytes);
  assert.equal(images.length, pageCount(bytes), 'one image per page');
  const pages = [];
  for (const base64 of images.slice(skip)) {
    const read = await inPage(suite.app, `return await (${pageTextLines.toString()})(args[0]);`, base64);
    assert.equal(read.ok, true, read.error);
    pages.push(read.value);
  }
  return pages;
}

/** The last line of a page ends clear of its bottom edge: nothing was cut off. */
function assertUncut(page) {
  const last = page.lines.at(-1);
  assert.ok(page.height - last.bottom > 20, `last line ends at ${last.bottom} of ${page.height} px`);
}

/** Opens the n-th assessment of the records view (newest first), exports it and answers the PDF's bytes and the status line. */
async function exportAssessment(n) {
  await clickButton('训练记录');
  await clickButton('评估 3');
  await (await find(`(//*[@role='tabpanel']//button)[${n}]`)).click();
  await clickButton('导出 PDF');
  const outcome = await Promise.race([
    find("//*[@role='status' and starts-with(normalize-space(), 'PDF 已保存到')]").then((el) => ({ status: el })),
    find("//*[starts-with(normalize-space(), '导出失败')]").then((el) => el.getText().then((failure) => ({ failure }))),
  ]);
  assert.equal(outcome.failure, undefined, 'the export reports no failure');
  const status = await outcome.status.getText();
  assert.ok(existsSync(suite.savePath), 'the PDF is at the chosen path');
  const bytes = await readFile(suite.savePath);
  assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
  await clickButton('返回首页');
  await find("//*[normalize-space()='让动作跟上节拍']");
  return { bytes, status };
}

test('exporting stored assessment reports writes their PDFs to the chosen path', { timeout: 240_000 }, async () => {
  await signUpWithParticipant(suite.app, '小红');

  // Newest first in the records view: the long run, the usual one, the unfinished one.
  await storeAssessments(suite.app, suite.profile.root, [
    { startedAt: '2026-03-03T08:30:00.000Z', kind: 'long' },
    { startedAt: '2026-03-02T08:30:00.000Z', kind: 'usual' },
    { startedAt: '2026-03-01T08:30:00.000Z', kind: 'unfinished' },
  ]);

  const usual = await exportAssessment(2);
  assert.ok(usual.bytes.length > 20000, `PDF of ${usual.bytes.length} bytes`);
  assert.equal(pageCount(usual.bytes), 3);
  assert.doesNotMatch(usual.status, /第 2 页/);
  // Every fifth beat of the usual run is missed, and its row is set in the miss colour:
  // the misses of 第 5, 10 … 50 拍 stand five lines apart, and 第 54 拍 is the page's last line.
  const [records] = await recordsPagesLines(usual.bytes, 2);
  const misses = records.lines.flatMap((line, i) => (line.miss ? [i] : []));
  assert.equal(misses.length, 10, `miss rows at lines ${misses}`);
  assert.deepEqual(misses.slice(1).map((line, i) => line - misses[i]), Array(9).fill(5));
  assert.equal(records.lines.length - 1, misses[0] + 49, 'the row of 第 54 拍 is the last line');
  assertUncut(records);
  // lines above the row of 第 1 拍: the header, the record's heading, count line and table head
  const headLines = misses[0] - 4;

  // 162 table rows go on over three record pages of at most 60
  const long = await exportAssessment(1);
  assert.equal(pageCount(long.bytes), 5);
  const longPages = await recordsPagesLines(long.bytes, 2);
  longPages.forEach(assertUncut);
  assert.equal(longPages.reduce((sum, page) => sum + page.lines.length - headLines, 0), 162, 'every row reaches the PDF');

  const unfinished = await exportAssessment(3);
  assert.equal(pageCount(unfinished.bytes), 2);
  const [unfinishedRecords] = await recordsPagesLines(unfinished.bytes, 1);
  assertUncut(unfinishedRecords);
  // 20 targets were due: eight answered and twelve missed
  assert.equal(unfinishedRecords.lines.length - headLines, 20);
  assert.equal(unfinishedRecords.lines.filter((line) => line.miss).length, 12);
  assert.match(unfinished.status, /PDF 没有第 2 页（详细解读）：本次没做完，还没有结论。/);
});
