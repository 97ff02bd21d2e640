// Puts assessments of the first participant into the signed-in account's
// session log, built by the front end's own record code, and reloads the page so the
// program reads them back. Kinds of run: `usual`, `long` (three taps on every
// target: 54 counted and 108 extra rows in the per-beat table) and
// `unfinished` (interrupted after eight beats, without a conclusion).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inPage, waitForApp } from './desktop.js';

const webDir = resolve(fileURLToPath(new URL('../../web', import.meta.url)));

/** The front end's record builder, bundled for Node so the stored record has the real shape. */
async function loadRecordBuilder(dir) {
  const entry = `import { buildAssessmentRecord } from './assessment/assessmentRecord';
    import { assessmentData, tapsOnEveryTarget } from './assessment/testData';
    const usual = () => assessmentData({ taps: tapsOnEveryTarget((k) => (k % 5 === 4 ? null : (k % 3) * 40 - 40)) });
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

/**
 * Stores assessments of the signed-in account's first participant, one per
 * entry of `runs` ({ startedAt, kind }), in that order before the sessions
 * already there; `profileRoot` holds the bundled builder.
 */
export async function storeAssessments(driver, profileRoot, runs = [{ startedAt: '2026-03-02T08:30:00.000Z', kind: 'usual' }]) {
  const record = await loadRecordBuilder(profileRoot);
  const seeded = await inPage(
    driver,
    `const accountId = JSON.parse(localStorage.getItem('corvina-auth-v1')).currentAccountId;
     const account = await window.__HOST__.invoke('read_training_account', { accountId });
     return { accountId, participantId: account.meta.participants[0].id };`,
  );
  assert.equal(seeded.ok, true, seeded.error);
  const stored = runs.map(({ startedAt, kind }) => record(seeded.value.participantId, startedAt, kind));
  // the session log is oldest first
  const written = await inPage(
    driver,
    `for (const session of [...args[1]].reverse()) {
       await window.__HOST__.invoke('append_training_session', { accountId: args[0], session });
     }
     return true;`,
    seeded.value.accountId,
    stored,
  );
  assert.equal(written.ok, true, written.error);
  await driver.navigate().refresh();
  await waitForApp(driver);
}
