import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStaticServer } from '../lib/staticServer.js';
import { launchBrowser, openApp } from '../lib/browser.js';

let server;
let browser;
before(async () => {
  server = await startStaticServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('the built front end loads with its title in a plain browser', async () => {
  const { page, errors, context } = await openApp(browser, server.url);
  await page.waitForSelector('#root *');
  assert.equal(await page.title(), 'Tempovia');
  assert.deepEqual(errors, []);
  await context.close();
});
