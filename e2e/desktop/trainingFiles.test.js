// Training data in the desktop program's own files: a finished round is in the
// account's session log on disk when the result shows, is read back from the
// files after a restart, and the files are for the user alone. A second start
// of the program brings the running window to the front and ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { BINARY, closeApp, inPage, makeProfile, openApp, withTimeout } from '../lib/desktop.js';
import { HOME, pageSteps, playBeatRound, signUpWithParticipant } from '../lib/desktopFlows.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const suite = useDesktopSuite();

const WAIT_MS = 20_000;
const steps = () => pageSteps(suite.app, WAIT_MS);

function modeOf(path) {
  return statSync(path).mode & 0o777;
}

test('a finished round is on disk when its result shows and is read back after a restart', async () => {
  const { profile } = suite;
  let { app } = suite;
  await signUpWithParticipant(app);
  await playBeatRound(app);
  await steps().find("//button[normalize-space()='分享卡']"); // the result view is open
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
  app = suite.app = await openApp(suite.driver.url);
  await steps().find(HOME);
  const read = await inPage(app, `return await window.__HOST__.invoke('read_training_account', { accountId: args[0] });`, accountId);
  assert.equal(read.ok, true, read.error);
  assert.deepEqual(
    read.value.sessions.map((s) => s.id),
    [sessionId],
  );
  assert.equal(read.value.meta.participants[0].name, '小红');
});

test('a second start brings the running window to the front and ends', async () => {
  const { app, profile } = suite;
  await steps().find(HOME);
  const hasFocus = () => app.executeScript('return document.hasFocus();');
  // Another program (its own data folder) takes the focus first.
  const otherProfile = await makeProfile();
  const other = spawn(BINARY, [], { env: { ...process.env, ...otherProfile.env }, stdio: 'ignore' });
  let second;
  try {
    await app.wait(async () => !(await hasFocus()), WAIT_MS, 'the other window did not take the focus');

    second = spawn(BINARY, [], { env: { ...process.env, ...profile.env }, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    second.stderr.on('data', (chunk) => (stderr += chunk));
    const code = await withTimeout(new Promise((ok) => second.once('exit', ok)), 30_000, 'the second start');
    assert.equal(code, 0, stderr);
    await app.wait(hasFocus, WAIT_MS, 'the first window did not come to the front');
    // The first program answered (and removed) the request and runs on.
    assert.deepEqual(
      readdirSync(profile.dataDir).filter((n) => n.startsWith('.present-request-')),
      [],
    );
    const still = await inPage(app, 'return document.title;');
    assert.equal(still.value, 'Tempovia');
  } finally {
    // a second start that never ended would keep this file's runner waiting on its pipe
    if (second && second.exitCode === null && second.signalCode === null) second.kill('SIGKILL');
    const gone = new Promise((ok) => other.once('exit', ok));
    other.kill('SIGTERM');
    await withTimeout(gone, 10_000, 'closing the other program').catch(() => other.kill('SIGKILL'));
    await otherProfile.remove();
  }
});
