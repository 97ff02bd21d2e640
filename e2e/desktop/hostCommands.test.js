// Host commands and plugin commands called from the real page through
// window.__HOST__: the audio queries, the neck-training session store on
// disk, the permission check, and file writing only where the save dialog
// answered.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../lib/desktop.js';

let profile;
let driver;
let app;
let savePath;
before(async () => {
  profile = await makeProfile();
  // The save dialog of an automation session answers with this path.
  savePath = join(profile.root, 'chosen', 'card.png');
  profile.env.TEMPOVIA_TEST_SAVE_PATH = savePath;
  await mkdir(join(profile.root, 'chosen'));
  driver = await startDriver(profile);
  app = await openApp(driver.url);
});
after(async () => {
  if (app) await closeApp(app);
  await driver?.stop();
  await profile?.remove();
});

/** Calls one command in the page; answers { ok, value } or { ok: false, error }. */
async function call(name, args) {
  const result = await inPage(
    app,
    `try { return { ok: true, value: await window.__HOST__.invoke(args[0], args[1]) }; }
     catch (e) { return { ok: false, error: e }; }`,
    name,
    args ?? {},
  );
  assert.equal(result.ok, true, result.error);
  return result.value;
}

test('the audio queries answer their fixed values', async () => {
  const cases = [
    { name: 'audio_output_latency_ms', check: (v) => v === 0 },
    { name: 'default_audio_output_name', check: (v) => v === null },
    { name: 'has_audio_input', check: (v) => typeof v === 'boolean' },
    { name: 'has_audio_output', check: (v) => typeof v === 'boolean' },
    { name: 'audio_clock_now', args: { extra: 'ignored' }, check: (v) => Math.abs(v - Date.now()) < 60_000 },
  ];
  for (const c of cases) {
    const answer = await call(c.name, c.args);
    assert.equal(answer.ok, true, `${c.name}: ${answer.error}`);
    assert.ok(c.check(answer.value), `${c.name} answered ${JSON.stringify(answer.value)}`);
  }
});

test('a build without an update key refuses the update check and logs nothing', async () => {
  const answer = await call('app_update_check', { server: 'http://127.0.0.1:9', slug: 'tempovia', timeoutMs: 1000 });
  assert.deepEqual(answer, { ok: false, error: '本构建未启用自动更新' });
  assert.equal(existsSync(join(profile.dataDir, 'logs', 'update.log')), false);
});

test('a neck-training session saved from the page is on disk and reads back', async () => {
  const samples = [{ t: 0.125, z: -1 }, { b: [1, 2], a: 'ä' }];
  const saved = await call('save_neck_raw_session', { accountId: 'acc-1', sessionId: 'S_01', samples });
  assert.deepEqual(saved, { ok: true, value: 'neck-raw/acc-1/S_01.json' });

  const file = join(profile.dataDir, 'neck-raw', 'acc-1', 'S_01.json');
  assert.equal(await readFile(file, 'utf8'), '[{"t":0.125,"z":-1},{"a":"ä","b":[1,2]}]');

  const read = await call('read_neck_raw_sessions', { accountIds: ['acc-1', 'nobody'] });
  assert.deepEqual(read, { ok: true, value: { 'acc-1': { S_01: samples }, nobody: {} } });

  const restored = await call('restore_neck_raw_sessions', { sessions: { 'acc-1': { S_02: [] } } });
  assert.deepEqual(restored, { ok: true, value: null });
  const again = await call('read_neck_raw_sessions', { accountIds: ['acc-1'] });
  assert.deepEqual(again.value, { 'acc-1': { S_01: samples, S_02: [] } });
});

test('ids that could leave the session folder are refused and write nothing', async () => {
  const neckRoot = join(profile.dataDir, 'neck-raw');
  const stored = () => (existsSync(neckRoot) ? readdirSync(neckRoot, { recursive: true }).sort() : []);
  const before = stored();
  const ids = [
    ['..', 's'],
    ['acc', '..'],
    ['../escape', 's'],
    ['acc', '../../escape'],
    ['acc', 'a/b'],
    ['acc', 'a\\b'],
    ['acc', '.hidden'],
    ['', 's'],
  ];
  for (const [accountId, sessionId] of ids) {
    const answer = await call('save_neck_raw_session', { accountId, sessionId, samples: [1] });
    assert.deepEqual(answer, { ok: false, error: '颈部训练原始数据标识无效' }, `${accountId} / ${sessionId}`);
  }
  const read = await call('read_neck_raw_sessions', { accountIds: ['../neck-raw'] });
  assert.deepEqual(read, { ok: false, error: '颈部训练原始数据标识无效' });
  const restore = await call('restore_neck_raw_sessions', { sessions: { acc: { '../x': [] } } });
  assert.deepEqual(restore, { ok: false, error: '颈部训练原始数据标识无效' });
  assert.deepEqual(stored(), before);
  for (const name of ['escape', 'escape.json', 's.json', 'x.json']) {
    assert.equal(existsSync(join(profile.dataDir, name)), false, name);
    assert.equal(existsSync(join(profile.root, 'data', name)), false, name);
  }
});

test('plugin commands pass or are refused by the permission set', async () => {
  const refused = [
    'plugin:dialog|message',
    'plugin:dialog|ask',
    'plugin:fs|read_file',
    'plugin:fs|remove',
    'plugin:fs|rename',
    'plugin:updater|check',
    'plugin:window|close',
    'plugin:webview|create_webview',
    'plugin:store|drop',
  ];
  for (const name of refused) {
    assert.deepEqual(await call(name, {}), { ok: false, error: `Command ${name} not allowed by ACL` }, name);
  }

  const loaded = await call('plugin:store|load', { path: 'desktop-acl.json', options: { autoSave: false } });
  assert.equal(loaded.ok, true, loaded.error);
  const rid = loaded.value;
  const steps = [
    ['plugin:store|get_store', { path: 'desktop-acl.json' }, rid],
    ['plugin:store|set', { rid, key: 'k', value: { bpm: 54, x: 0.1 } }, null],
    ['plugin:store|get', { rid, key: 'k' }, [{ bpm: 54, x: 0.1 }, true]],
    ['plugin:store|has', { rid, key: 'nope' }, false],
    ['plugin:store|keys', { rid }, ['k']],
    ['plugin:store|save', { rid }, null],
  ];
  for (const [name, args, expected] of steps) {
    assert.deepEqual(await call(name, args), { ok: true, value: expected }, name);
  }
  const text = await readFile(join(profile.dataDir, 'desktop-acl.json'), 'utf8');
  assert.deepEqual(JSON.parse(text), { k: { bpm: 54, x: 0.1 } });
});

test('files are written only to the path the save dialog answered', async () => {
  const write = (path, bytes) =>
    inPage(
      app,
      `try {
         await window.__HOST__.invoke('plugin:fs|write_file', new Uint8Array(args[1]),
                                      { headers: { path: encodeURIComponent(args[0]) } });
         return 'written';
       } catch (e) { return e; }`,
      path,
      bytes,
    );

  const early = await write(savePath, [1, 2, 3]);
  assert.equal(early.ok, true, early.error);
  assert.match(early.value, /^forbidden path: /);
  assert.equal(existsSync(savePath), false);

  const chosen = await call('plugin:dialog|save', {
    options: { defaultPath: 'card.png', filters: [{ name: 'PNG', extensions: ['png'] }] },
  });
  assert.deepEqual(chosen, { ok: true, value: savePath });

  const other = join(profile.root, 'chosen', 'other.png');
  const elsewhere = await write(other, [9]);
  assert.match(elsewhere.value, /^forbidden path: /);
  const escaped = await write(join(profile.root, 'chosen', '..', 'chosen', '..', 'card.png'), [9]);
  assert.match(escaped.value, /^forbidden path: /);

  const bytes = [0x89, 0x50, 0x4e, 0x47, 0, 255, 10, 13];
  const written = await write(savePath, bytes);
  assert.deepEqual(written, { ok: true, value: 'written' });
  assert.deepEqual([...(await readFile(savePath))], bytes);
  assert.equal(existsSync(other), false);
});
