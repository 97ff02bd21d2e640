// A fresh program in the desktop window with software rendering (a machine
// without a graphics card), a teacher and one participant signed up.
import { closeApp, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';
import { signUpWithParticipant } from '../e2e/lib/desktopPage.js';

/** Runs `use(app, driver)` on the home view of a new account; ends the program after. */
export async function withSoftwareWindow(use) {
  const profile = await makeProfile();
  profile.env.LIBGL_ALWAYS_SOFTWARE = '1';
  const driver = await startDriver(profile);
  let app;
  try {
    app = await openApp(driver.url);
    await signUpWithParticipant(app, '小红');
    return await use(app, driver);
  } finally {
    if (app) await closeApp(app);
    await driver.stop();
    await profile.remove();
  }
}
