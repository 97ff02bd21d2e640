// Browser storage lives in the application data folder and survives a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../lib/desktop.js';

let profile;
let driver;
before(async () => {
  profile = await makeProfile();
  driver = await startDriver(profile);
});
after(async () => {
  await driver?.stop();
  await profile?.remove();
});

test('local storage and IndexedDB written before a restart are read after it', async () => {
  const value = `kept-${Date.now()}`;
  let app = await openApp(driver.url);
  const written = await inPage(
    app,
    `localStorage.setItem('cv-desktop-test', args[0]);
     await new Promise((ok, fail) => {
       const open = indexedDB.open('cv-desktop-test', 1);
       open.onupgradeneeded = () => open.result.createObjectStore('kv');
       open.onerror = () => fail(open.error);
       open.onsuccess = () => {
         const tx = open.result.transaction('kv', 'readwrite');
         tx.objectStore('kv').put(args[0], 'key');
         tx.oncomplete = () => { open.result.close(); ok(); };
         tx.onerror = () => fail(tx.error);
       };
     });
     return true;`,
    value,
  );
  assert.equal(written.ok, true, written.error);
  await closeApp(app);

  app = await openApp(driver.url);
  try {
    const read = await inPage(
      app,
      `const stored = await new Promise((ok, fail) => {
         const open = indexedDB.open('cv-desktop-test', 1);
         open.onerror = () => fail(open.error);
         open.onsuccess = () => {
           const get = open.result.transaction('kv').objectStore('kv').get('key');
           get.onsuccess = () => ok(get.result);
           get.onerror = () => fail(get.error);
         };
       });
       return { local: localStorage.getItem('cv-desktop-test'), indexed: stored };`,
    );
    assert.equal(read.ok, true, read.error);
    assert.deepEqual(read.value, { local: value, indexed: value });
  } finally {
    await closeApp(app);
  }
  assert.ok(existsSync(profile.dataDir), 'the application data folder exists');
});
