// One desktop program for a test file: a fresh profile, a WebKitWebDriver and
// a session on the program, started before its tests and ended after them.
// With `saveAs` (a path under the profile's folder) the program's save dialog
// answers that path, through its test seam under automation. `prepare`, given
// the profile, runs before the program starts (to plant files) and may answer
// { binary } to start the program through a wrapper.
import { before, after } from 'node:test';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { closeApp, makeProfile, openApp, startDriver } from './desktop.js';

export function useDesktopSuite({ saveAs, prepare } = {}) {
  const suite = { profile: undefined, driver: undefined, app: undefined, savePath: undefined };
  before(async () => {
    suite.profile = await makeProfile();
    if (saveAs) {
      suite.savePath = join(suite.profile.root, saveAs);
      mkdirSync(dirname(suite.savePath), { recursive: true });
      suite.profile.env.TEMPOVIA_TEST_SAVE_PATH = suite.savePath;
    }
    const prepared = prepare ? await prepare(suite.profile) : undefined;
    suite.driver = await startDriver(suite.profile);
    suite.app = await openApp(suite.driver.url, prepared?.binary ? { binary: prepared.binary } : {});
  });
  after(async () => {
    if (suite.app) await closeApp(suite.app);
    await suite.driver?.stop();
    await suite.profile?.remove();
  });
  return suite;
}
