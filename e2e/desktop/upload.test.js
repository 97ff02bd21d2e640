// Record upload from the real window, in the test build whose front end has a
// loopback service address and an upload token compiled in: nothing goes out
// before the agreement is accepted (the pass that runs when the page opens is
// seen to ask for the agreement and stop); after it, a new session of a
// student with a phone is posted once (through the host), marked as sent, and
// a restart sends only what is new; an account with a long history sends its
// few new sessions without the page asking the host for its whole log.
// Shares its program with the update test;
// TEMPOVIA_SKIP_UPDATE_E2E=1 skips both.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { appendFile, mkdir, open, readFile, stat, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { Builder, By } from 'selenium-webdriver';
import { capabilities, closeApp, makeProfile, startDriver, waitForApp, waitUntil, withTimeout } from '../lib/desktop.js';
import { acceptAgreement, fieldLabelled, waitForShown } from '../lib/desktopPage.js';
import { webResidentMb } from '../lib/roundMemory.js';
import { ensureUpdateBuild, TEST_SERVICE } from '../lib/updateBuild.js';
import { session as historySession } from '../lib/longHistory.js';

const skip = process.env.TEMPOVIA_SKIP_UPDATE_E2E === '1' && 'TEMPOVIA_SKIP_UPDATE_E2E=1';
const UPLOAD_PATH = '/api/records/upload';
const SYNCED_KEY = 'cv-cloud-synced-sessions-v1';
const AGREEMENT_KEY = 'cv-rhythm-agreement';
const STUDENT = { id: 'a-student', phone: '13800138000', name: '小明家长', role: 'student', createdAt: '2024-01-01T00:00:00.000Z' };
const STAFF = { id: 'a-staff', phone: '13900139000', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };

let build;
let profile;
let driver;
let service;
const uploads = []; // bodies of the record uploads, in arrival order
// While set, the update gate's checks wait for an answer, and so does the
// page behind the gate, the record sync among it.
let holdChecks = false;
const heldChecks = [];

function session(id, minute) {
  const start = new Date(Date.UTC(2024, 4, 1, 8, minute)).toISOString();
  const end = new Date(Date.UTC(2024, 4, 1, 8, minute + 1)).toISOString();
  return {
    id,
    participantId: 'p-1',
    task: 'rhythmFruit',
    protocolVersion: 'rhythm-fruit-v1',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt: start,
    endedAt: end,
    durationSeconds: 60,
    trials: [
      { id: 't1', expectedAtMs: 1000, tapAtMs: 1010, timingErrorMs: 10, correct: true, reactionTimeMs: 10, answeredAt: start, inputSource: 'keyboard' },
    ],
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
  };
}

/** Accounts and one student's training data, written where the program's store files live. */
async function seed() {
  await mkdir(profile.dataDir, { recursive: true });
  await writeFile(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [STAFF, STUDENT] } }, null, 2));
  const participant = {
    id: 'p-1',
    accountId: STUDENT.id,
    name: '小明',
    birthDate: '2015-03-04',
    gender: 'male',
    notes: '',
    archived: false,
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
  };
  const folder = join(profile.dataDir, 'training', STUDENT.id);
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, 'meta.json'), JSON.stringify({ participants: [participant] }));
  await writeFile(join(folder, 'sessions.jsonl'), `${JSON.stringify(session('s-1', 0))}\n`);
}

/** A session saved while the program was closed, as a round would have saved it. */
async function addSession(id, minute) {
  await appendFile(join(profile.dataDir, 'training', STUDENT.id, 'sessions.jsonl'), `${JSON.stringify(session(id, minute))}\n`);
}

async function startService() {
  const http = createServer((req, res) => {
    if (req.method === 'GET') {
      // the update gate's check: nothing newer
      if (holdChecks) return heldChecks.push(res);
      return res.writeHead(204).end();
    }
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      if (req.url === UPLOAD_PATH) uploads.push(JSON.parse(Buffer.concat(chunks).toString('utf8')));
      res.writeHead(req.url === UPLOAD_PATH ? 200 : 404, { 'content-type': 'application/json' }).end('{}');
    });
  });
  await new Promise((ok, fail) => {
    http.once('error', fail);
    http.listen(TEST_SERVICE.port, '127.0.0.1', ok);
  });
  return http;
}

/** Starts the test build, runs `body` with its window, and closes it. */
async function withApp(body) {
  const app = new Builder().usingServer(driver.url).withCapabilities(capabilities(build.binary)).build();
  try {
    await withTimeout(app.getSession(), 30_000, 'starting the test build');
    await app.manage().setTimeouts({ script: 10_000, pageLoad: 15_000 });
    await waitForApp(app);
    await body(app);
  } finally {
    await closeApp(app);
  }
}

const sentIds = (upload) => upload.package.records.map((r) => r.localId);

function releaseChecks() {
  holdChecks = false;
  for (const res of heldChecks.splice(0)) res.writeHead(204).end();
}

// Notes every read of browser storage, and whether the record sync's module
// made it, while the gate still holds the page back; false once it is through.
const WATCH_STORAGE = `
  if (!document.querySelector('.cv-update-loading, .app-loading')) return false;
  const reads = (window.__storageReads = []);
  const getItem = Storage.prototype.getItem;
  Storage.prototype.getItem = function (key) {
    const value = getItem.call(this, key);
    reads.push({ key, value, bySync: /CloudRecordSync-/.test(new Error().stack ?? '') });
    return value;
  };
  return true;`;

/** Watches storage from before the record sync mounts; a check that ended meanwhile is made again. */
async function watchStorageBeforeTheSync(app) {
  for (let attempt = 1; !(await app.executeScript(WATCH_STORAGE)); attempt += 1) {
    if (attempt === 5) throw new Error('the update gate let the page through before storage could be watched');
    await app.navigate().refresh();
    await waitForApp(app);
  }
}

const storageReads = (app) => app.executeScript('return window.__storageReads;');

// While the gate holds the page back: adds ids to the sent list and notes the
// key of every storage write from then on; false once the page is through.
const WATCH_STORAGE_WRITES = `
  if (!document.querySelector('.cv-update-loading, .app-loading')) return false;
  const [key, sent] = arguments;
  localStorage.setItem(key, JSON.stringify([...JSON.parse(localStorage.getItem(key) ?? '[]'), ...sent]));
  const writes = (window.__storageWrites = []);
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (written, value) {
    writes.push(written);
    return setItem.call(this, written, value);
  };
  return true;`;

before(async () => {
  if (skip) return;
  build = ensureUpdateBuild();
  service = await startService();
  profile = await makeProfile();
  await seed();
  driver = await startDriver(profile);
});
after(async () => {
  await driver?.stop();
  await new Promise((ok) => (service ? service.close(ok) : ok()));
  await profile?.remove();
});

test('nothing is sent before the agreement is accepted', { skip }, async () => {
  holdChecks = true;
  await withApp(async (app) => {
    await watchStorageBeforeTheSync(app);
    releaseChecks();
    // The pass that starts with the page asks for the agreement, finds none and stops.
    await app.wait(
      async () => (await storageReads(app)).some((r) => r.key === AGREEMENT_KEY && r.bySync),
      20_000,
      'no upload pass asked for the agreement',
    );
    await acceptAgreement(app);
    // A failed sign-in reads the account file and hashes a password: by the
    // time it is refused, a pass started with the window would have posted.
    await waitForShown(app, '.auth-form label', { text: '手机号码' });
    await fieldLabelled(app, '手机号码').sendKeys(STUDENT.phone);
    await fieldLabelled(app, '登录密码').sendKeys('not-the-password');
    await app.findElement(By.css('.auth-submit')).click();
    // no account is on this computer yet: the refusal says to register first
    await waitForShown(app, '.auth-error', { text: '这台电脑上还没有账号' });
    // It found no agreement, and having stopped it read nothing of what it would send.
    const bySync = (await storageReads(app)).filter((r) => r.bySync);
    assert.ok(
      bySync.every((r) => r.key === AGREEMENT_KEY && r.value === null),
      JSON.stringify(bySync),
    );
  });
  assert.deepEqual(uploads, []);
});

test('after it, the new session of a student with a phone is posted once and marked as sent', { skip }, async () => {
  await withApp(async (app) => {
    await waitUntil(() => uploads.length > 0, 30_000, 'no upload arrived');
    await app.wait(
      async () => app.executeScript(`return (localStorage.getItem(arguments[0]) ?? '').includes('"s-1"');`, SYNCED_KEY),
      10_000,
      'the session was not marked as sent',
    );
  });
  assert.equal(uploads.length, 1);
  const [upload] = uploads;
  assert.deepEqual(Object.keys(upload), ['consent', 'accessToken', 'package']);
  assert.equal(upload.consent, true);
  assert.equal(upload.accessToken, TEST_SERVICE.uploadToken);
  assert.equal(upload.package.person.phone, STUDENT.phone);
  assert.deepEqual(sentIds(upload), ['s-1']);
});

test('a restart sends only the session that is new since', { skip }, async () => {
  await addSession('s-2', 5);
  await withApp(async () => {
    await waitUntil(() => uploads.length > 1, 30_000, 'the new session was not uploaded');
  });
  assert.equal(uploads.length, 2);
  assert.deepEqual(sentIds(uploads[1]), ['s-2']);
  const log = join(profile.dataDir, 'logs', 'record-upload.log');
  if (existsSync(log)) assert.ok(!(await readFile(log, 'utf8')).includes(TEST_SERVICE.uploadToken));
});

test('sessions of an account whose files cannot be read stay marked as sent', { skip }, async () => {
  const folder = join(profile.dataDir, 'training', STUDENT.id);
  const sentList = (app) => app.executeScript('return JSON.parse(localStorage.getItem(arguments[0]) ?? "[]");', SYNCED_KEY);
  // Rounds enough that the recovery cache keeps only the newest of them.
  const many = Array.from({ length: 40 }, (_, i) => ({ ...session(`s-${i + 3}`, 10 + i), pad: 'x'.repeat(12_000) }));
  await appendFile(join(folder, 'sessions.jsonl'), many.map((s) => `${JSON.stringify(s)}\n`).join(''));
  await withApp(async (app) => {
    await app.wait(async () => (await sentList(app)).includes('s-42'), 30_000, 'the new sessions were not marked as sent');
  });
  const sent = uploads.flatMap(sentIds);

  // The student's files cannot be read: the page has only its recovery copy.
  const meta = join(folder, 'meta.json');
  const intact = await readFile(meta, 'utf8');
  await writeFile(meta, '{');
  // Another student's new round marks the end of a pass's reading.
  const other = { id: 'a-student-2', phone: '13800138001', name: '小刚家长', role: 'student', createdAt: '2024-01-02T00:00:00.000Z' };
  await writeFile(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [STAFF, STUDENT, other] } }));
  const otherFolder = join(profile.dataDir, 'training', other.id);
  await mkdir(otherFolder, { recursive: true });
  const otherPerson = { id: 'p-2', accountId: other.id, name: '小刚', birthDate: '2015-06-01', gender: 'male', notes: '', archived: false, createdAt: '2024-01-02T00:00:00.000Z', updatedAt: '2024-01-02T00:00:00.000Z' };
  await writeFile(join(otherFolder, 'meta.json'), JSON.stringify({ participants: [otherPerson] }));
  await writeFile(join(otherFolder, 'sessions.jsonl'), `${JSON.stringify({ ...session('o-1', 90), participantId: 'p-2' })}\n`);
  const before = uploads.length;
  await withApp(async (app) => {
    await waitUntil(() => uploads.length > before, 30_000, 'the other student was not uploaded');
    assert.deepEqual(sentIds(uploads.at(-1)), ['o-1']);
    const kept = await sentList(app);
    for (const id of sent) assert.ok(kept.includes(id), `${id} is no longer marked as sent`);
  });

  // Readable again: only what is new goes.
  await writeFile(meta, intact);
  await addSession('s-43', 70);
  await withApp(async () => {
    await waitUntil(() => uploads.length > before + 1, 30_000, 'the new session was not uploaded');
  });
  assert.deepEqual(sentIds(uploads.at(-1)), ['s-43']);
});

test('an account with a long history sends its few new sessions without the page reading its log whole', { skip }, async (t) => {
  const COUNT = 8000;
  const NEW = 3;
  const student = { id: 'a-long', phone: '13800138002', name: '小丽家长', role: 'student', createdAt: '2024-01-03T00:00:00.000Z' };
  const person = { id: 'p-long', accountId: student.id, name: '小丽', birthDate: '2014-09-01', gender: 'female', notes: '', archived: false, createdAt: '2024-01-03T00:00:00.000Z', updatedAt: '2024-01-03T00:00:00.000Z' };
  const round = (n) => ({ ...historySession(n), id: `l-${n}`, participantId: person.id });
  const folder = join(profile.dataDir, 'training', student.id);
  await mkdir(folder, { recursive: true });
  const logFile = join(folder, 'sessions.jsonl');
  const log = await open(logFile, 'w');
  for (let n = 0; n < COUNT; n += 500) {
    await log.write(Array.from({ length: Math.min(500, COUNT - n) }, (_, k) => `${JSON.stringify(round(n + k))}\n`).join(''));
  }
  await log.close();
  const logMb = (await stat(logFile)).size / 2 ** 20;
  await writeFile(join(folder, 'meta.json'), JSON.stringify({ participants: [person] }));
  const authFile = join(profile.dataDir, 'corvina-auth.json');
  const auth = JSON.parse(await readFile(authFile, 'utf8'));
  auth.auth.accounts.push(student);
  await writeFile(authFile, JSON.stringify(auth));
  const sentBefore = Array.from({ length: COUNT - NEW }, (_, n) => `l-${n}`);
  const newest = Array.from({ length: NEW }, (_, i) => `l-${COUNT - 1 - i}`);

  const before = uploads.length;
  holdChecks = true;
  await withApp(async (app) => {
    for (let attempt = 1; !(await app.executeScript(WATCH_STORAGE_WRITES, SYNCED_KEY, sentBefore)); attempt += 1) {
      if (attempt === 5) throw new Error('the update gate let the page through before storage could be watched');
      await app.navigate().refresh();
      await waitForApp(app);
    }
    const gatedMb = webResidentMb(driver.pid);
    releaseChecks();
    await waitUntil(() => uploads.length > before, 60_000, 'the new sessions were not uploaded');
    await app.wait(
      async () => app.executeScript(`return (localStorage.getItem(arguments[0]) ?? '').includes(arguments[1]);`, SYNCED_KEY, `"${newest.at(-1)}"`),
      10_000,
      'the new sessions were not marked as sent',
    );
    const grownMb = webResidentMb(driver.pid) - gatedMb;
    t.diagnostic(`log ${logMb.toFixed(0)} MiB; web process resident memory ${gatedMb.toFixed(0)} MiB before the pass, grown by ${grownMb.toFixed(0)} MiB`);
    // Read whole, the account would be held (several times its log's size)
    // and its recovery copy written afresh.
    assert.ok(grownMb < logMb / 2, `the web process grew by ${grownMb.toFixed(0)} MiB over a ${logMb.toFixed(0)} MiB log`);
    const writes = await app.executeScript('return window.__storageWrites;');
    assert.ok(!writes.some((key) => key.includes(student.id)), JSON.stringify(writes));
  });
  assert.deepEqual(uploads.slice(before).map(sentIds), [newest]);
});
