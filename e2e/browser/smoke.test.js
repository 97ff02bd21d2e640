import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openApp } from '../lib/browser.js';
import { useBrowserSuite } from '../lib/browserSuite.js';

const suite = useBrowserSuite();

test('the built front end loads with its title and base styles in a plain browser', async () => {
  const { page, errors, context } = await openApp(suite.browser, suite.server.url);
  await page.waitForSelector('#root > :not([data-placeholder])');
  assert.equal(await page.title(), 'Tempovia');
  const brand = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--cv-brand').trim());
  assert.equal(brand, '#1170b8');
  // Outside the desktop shell the zoom fitter never runs.
  assert.equal(await page.evaluate(() => document.documentElement.hasAttribute('data-viewport-zoom')), false);
  assert.deepEqual(errors, []);
  await context.close();
});
