// The assessment report's PDF export inside the desktop program: stored
// assessments (built by the front end's own record code and appended to the
// account's session log) are opened from the records view, "导出 PDF" is
// pressed, and the save dialog (answered by the test seam with a path in the
// profile) gets the PDF written whole: three
// pages for a usual run, more record pages for a long per-beat table, and no
// detail page, with a word why, for a run without a conclusion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { By, until } from 'selenium-webdriver';
import { inPage, waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton as clickIn, signUpWithParticipant } from '../lib/desktopPage.js';

const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));

/** The front end's record builder, bundled for Node so the stored record has the real shape. */
async function loadRecordBuilder(dir) {
  const entry = `import { buildAssessmentRecord } from './assessment/assessmentRecord';
    import { assessmentData, tapsOnEveryTarget } from './assessment/testData';
    const usual = () => assessmentData({ taps: tapsOnEveryTarget((k) => (k % 5 === 4 ? null : (k % 3) * 40 - 40)) });
    // three taps on every target: 54 counted and 108 extra rows in the per-beat table
    const long = () => assessmentData({ taps: [0, -300, 300].flatMap((offset) => tapsOnEveryTarget(() => offset)).sort((a, b) => a.atMs - b.atMs) });
    const unfinished = () => assessmentData({ status: 'interrupted', elapsedMs: 22300, taps: tapsOnEveryTarget(() => 0).slice(0, 8) });
    const runs = { usual, long, unfinished };
    export const record = (participantId, startedAt, kind = 'usual') => buildAssessmentRecord(participantId, runs[kind](), startedAt);`;
  const code = execFileSync(join(webDir, 'node_modules/.bin/esbuild'), [
    '--bundle', '--format=esm', '--platform=node', '--sourcefile=recordEntry.ts', '--loader=ts',
  ], { cwd: webDir, input: entry, stdio: ['pipe', 'pipe', 'pipe'] });
  const file = join(dir, 'recordBuilder.mjs');
  writeFileSync(file, code);
  return (await import(pathToFileURL(file).href)).record;
}

const suite = useDesktopSuite({ saveAs: '报告/report.pdf' });

const WAIT_MS = 30_000;
const find = (xpath) => suite.app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
const clickButton = (text) => clickIn(suite.app, text, { ms: WAIT_MS });

const pageCount = (bytes) => (bytes.toString('latin1').match(/\/Type \/Page[^s]/g) ?? []).length;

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

  // The records go into the account's session log; the page reads them back on reload.
  const record = await loadRecordBuilder(suite.profile.root);
  const seeded = await inPage(
    suite.app,
    `const accountId = JSON.parse(localStorage.getItem('corvina-auth-v1')).currentAccountId;
     const account = await window.__HOST__.invoke('read_training_account', { accountId });
     return { accountId, participantId: account.meta.participants[0].id };`,
  );
  assert.equal(seeded.ok, true, seeded.error);
  const { participantId } = seeded.value;
  // newest first in the records view: the long run, the usual one, the unfinished one
  const stored = [
    record(participantId, '2026-03-03T08:30:00.000Z', 'long'),
    record(participantId, '2026-03-02T08:30:00.000Z'),
    record(participantId, '2026-03-01T08:30:00.000Z', 'unfinished'),
  ];
  const written = await inPage(
    suite.app,
    `for (const session of [...args[1]].reverse()) {
       await window.__HOST__.invoke('append_training_session', { accountId: args[0], session });
     }
     return true;`,
    seeded.value.accountId,
    stored,
  );
  assert.equal(written.ok, true, written.error);
  await suite.app.navigate().refresh();
  await waitForApp(suite.app);

  const usual = await exportAssessment(2);
  assert.ok(usual.bytes.length > 20000, `PDF of ${usual.bytes.length} bytes`);
  assert.equal(pageCount(usual.bytes), 3);
  assert.doesNotMatch(usual.status, /第 2 页/);

  // 162 table rows go on over three record pages of at most 60
  const long = await exportAssessment(1);
  assert.equal(pageCount(long.bytes), 5);

  const unfinished = await exportAssessment(3);
  assert.equal(pageCount(unfinished.bytes), 2);
  assert.match(unfinished.status, /PDF 没有第 2 页（详细解读）：本次没做完，还没有结论。/);
});
