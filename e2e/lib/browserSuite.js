// One static server and one Chromium for a test file, started before its
// tests and closed after them.
import { before, after } from 'node:test';
import { startStaticServer } from './staticServer.js';
import { launchBrowser } from './browser.js';

export function useBrowserSuite(root) {
  const suite = { server: undefined, browser: undefined };
  before(async () => {
    suite.server = await startStaticServer(root);
    suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
