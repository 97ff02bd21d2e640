// Training data in the desktop program's own files: a finished round is in the
// account's session log on disk when the result shows, is read back from the
// files after a restart, and the files are for the user alone. A second start
// of the program brings the running window to the front and ends. A damaged
// record in the log is moved to a file beside it, named on screen and in the
// host's log, and the account goes on taking rounds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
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

  // JSON text kept beside the log reaches the page as the same value, whatever characters it holds.
  const figuresPath = join(folder, 'digests.jsonl');
  const kept = existsSync(figuresPath) ? readFileSync(figuresPath) : undefined;
  const digests = [{ title: '节奏鼓阵 · 小红', mark: '😀', e: 'é\u2028', n: 1.25 }, { title: 'plain', n: -3 }];
  const logBytes = statSync(join(folder, 'sessions.jsonl')).size;
  const crossed = await inPage(
    app,
    `const [accountId, logBytes, digests] = args;
     const host = window.__HOST__;
     const written = await host.invoke('write_training_digests', { accountId, version: 'characters', logBytes, digests });
     return { written, read: await host.invoke('read_training_digests', { accountId, version: 'characters' }) };`,
    accountId,
    logBytes,
    digests,
  );
  if (kept) writeFileSync(figuresPath, kept);
  else rmSync(figuresPath, { force: true });
  assert.equal(crossed.ok, true, crossed.error);
  assert.deepEqual(crossed.value, { written: { written: true }, read: { digests, to: logBytes } });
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

/** The account's folder: the only one under training/. */
function accountFolder(profile) {
  const root = join(profile.dataDir, 'training');
  const [id] = readdirSync(root).filter((name) => statSync(join(root, name)).isDirectory());
  return join(root, id);
}

const damagedLine = (id) => `{"id":"${id}","startedAt":"2024-05-01T08:05:00.000Z","trials":[{"tapAtMs":12`;

for (const { where, arrange } of [
  // A whole line in the middle: the old reader refused the whole account.
  { where: 'in the middle of the log', arrange: (lines, bad) => [...lines, bad, lines.at(-1).replace(/"id":"[^"]+"/, '"id":"kept-after"')] },
  // A whole last line has its newline, so it was acknowledged: never a torn write to drop.
  { where: 'as its last whole line', arrange: (lines, bad) => [...lines, bad] },
]) {
  test(`a damaged record ${where} is set aside, named on screen, and the account takes new rounds`, async () => {
    const { profile } = suite;
    const folder = accountFolder(profile);
    const log = join(folder, 'sessions.jsonl');
    const bad = damagedLine(`lost-${where.length}`);
    await closeApp(suite.app);
    const lines = readFileSync(log, 'utf8').split('\n').filter(Boolean);
    const written = arrange(lines, bad);
    const lineNumber = written.indexOf(bad) + 1;
    writeFileSync(log, `${written.join('\n')}\n`);
    const kept = written.filter((line) => line !== bad).map((line) => JSON.parse(line).id);

    suite.app = await openApp(suite.driver.url);
    // Home may open from the summary, which the host rebuilds past the damaged
    // record; the records view reads the log whole and meets it.
    await steps().click("//button[contains(normalize-space(), '训练记录')]");
    const banner = await steps().find("//*[contains(@class, 'rhythm-storage-issue')]");
    await suite.app.wait(async () => (await banner.getText()).includes('已损坏'), WAIT_MS, 'the banner did not name the damaged record');
    const said = await banner.getText();
    // Kept whole, in a file beside the log that the banner names.
    const aside = readdirSync(folder).filter(
      (name) => name.startsWith('sessions.damaged-') && readFileSync(join(folder, name), 'utf8').includes(`${bad}\n`),
    );
    assert.equal(aside.length, 1, `the damaged line is in one set-aside file: ${readdirSync(folder)}`);
    assert.match(said, new RegExp(`第 ${lineNumber} 行`));
    assert.ok(said.includes(join(folder, aside[0])), said);
    assert.doesNotMatch(said, /未写完|重启/);
    // The host's log says it too, for support.
    const logged = readFileSync(join(profile.dataDir, 'logs', 'training.log'), 'utf8');
    assert.ok(logged.includes(`第 ${lineNumber} 行已损坏，已移到 ${join(folder, aside[0])}`), logged);
    assert.deepEqual(
      readStoredSessions(profile).map((s) => s.id).reverse(),
      kept,
    );

    // Not blocked: the next round is written to the files.
    await steps().click("//button[contains(normalize-space(), '返回')]");
    await steps().find(HOME);
    await playBeatRound(suite.app);
    await steps().find("//button[normalize-space()='分享卡']");
    assert.equal(readStoredSessions(profile).length, kept.length + 1);
  });
}
