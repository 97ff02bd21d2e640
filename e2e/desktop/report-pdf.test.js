// The assessment report's PDF export inside the desktop program: a stored
// assessment (built by the front end's own record code) is opened from the
// records view, "导出 PDF" is pressed, and the save dialog (answered by the
// test seam with a path in the profile) gets a three-page PDF written whole.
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
    export const record = (participantId, startedAt) => buildAssessmentRecord(
      participantId, assessmentData({ taps: tapsOnEveryTarget((k) => (k % 5 === 4 ? null : (k % 3) * 40 - 40)) }), startedAt);`;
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

test('exporting a stored assessment report writes a three-page PDF to the chosen path', { timeout: 180_000 }, async () => {
  await signUpWithParticipant(suite.app, '小红');

  // The record goes into the shell's data file; the page reads it back on reload.
  const record = await loadRecordBuilder(suite.profile.root);
  const seeded = await inPage(
    suite.app,
    `const host = window.__HOST__;
     const path = 'corvina-data.json';
     const rid = (await host.invoke('plugin:store|get_store', { path })) ?? (await host.invoke('plugin:store|load', { path }));
     const entries = await host.invoke('plugin:store|entries', { rid });
     const [key, data] = entries.find(([k]) => /^primary:./.test(k));
     return { key, participantId: data.participants[0].id };`,
  );
  assert.equal(seeded.ok, true, seeded.error);
  const stored = record(seeded.value.participantId, '2026-03-02T08:30:00.000Z');
  const written = await inPage(
    suite.app,
    `const host = window.__HOST__;
     const path = 'corvina-data.json';
     const rid = await host.invoke('plugin:store|get_store', { path });
     const [value] = await host.invoke('plugin:store|get', { rid, key: args[0] });
     await host.invoke('plugin:store|set', { rid, key: args[0], value: { ...value, sessions: [args[1], ...value.sessions] } });
     await host.invoke('plugin:store|save', { rid });
     return true;`,
    seeded.value.key,
    stored,
  );
  assert.equal(written.ok, true, written.error);
  await suite.app.navigate().refresh();
  await waitForApp(suite.app);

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
