// Key presses placed on the beats of a round in the desktop window. The beat
// grid is read in the page from the sounds the round schedules (see
// beatGrid.js); presses go through WebDriver key actions, which reach the page
// a few ms after they are sent, so each press's real time is the key event's
// own stamp, recorded in the page.
import { Key } from 'selenium-webdriver';
import { recordScheduledSounds } from './beatGrid.js';
import { waitUntilEpoch } from './harness.js';

const KEYS = { Space: Key.SPACE, KeyA: 'a', KeyL: 'l' };
const LEAD_IN_WAIT_MS = 30_000;

/** Starts recording scheduled sounds and key presses in the page; call before a round starts. */
export async function installBeatGrid(driver) {
  await driver.executeScript(`(${recordScheduledSounds})(); window.__beatGrid.keys.length = 0;`);
}

/** Epoch ms (Node's clock) at which the page's beat k falls, or null before the lead-in. */
async function beatEpoch(driver, k, grid) {
  const sent = Date.now();
  const untilBeat = await driver.executeScript(
    'const at = window.__beatGrid.beatAt(arguments[0], arguments[1], arguments[2]); return at === null ? null : at - performance.now();',
    k, grid.bpm, grid.leadIn,
  );
  if (untilBeat === null) return null;
  return (sent + Date.now()) / 2 + untilBeat;
}

/**
 * Presses keys at offsets from beats: presses is a list of { beat, offset, key }
 * in time order (key defaults to Space; beat may be a function of the driver,
 * the grid and the press before, answering the beat); grid is { bpm, leadIn }. Answers, per
 * press, the key event's page time and the offset from its beat that the
 * press really had, both read in the page.
 */
export async function pressOnBeats(driver, grid, presses) {
  await driver.wait(async () => (await beatEpoch(driver, 0, grid)) !== null, LEAD_IN_WAIT_MS, 'the round did not schedule its beats');
  const done = [];
  for (const spec of presses) {
    const beat = typeof spec.beat === 'function' ? await spec.beat(driver, grid, done.at(-1)) : spec.beat;
    const press = { ...spec, beat };
    const code = press.key ?? 'Space';
    // the clock mapping is read again shortly before each press
    await waitUntilEpoch((await beatEpoch(driver, press.beat, grid)) + press.offset - 200);
    await waitUntilEpoch((await beatEpoch(driver, press.beat, grid)) + press.offset - 2);
    await driver.actions().keyDown(KEYS[code]).keyUp(KEYS[code]).perform();
    const seen = await driver.wait(
      () => driver.executeScript(
        `const g = window.__beatGrid;
         const key = g.keys[arguments[0]];
         return key ? { code: key.code, at: key.at, beat: g.beatAt(arguments[1], arguments[2], arguments[3]) } : null;`,
        done.length, press.beat, grid.bpm, grid.leadIn,
      ),
      5_000,
      `the key press on beat ${press.beat} did not reach the page`,
    );
    if (seen.code !== code) throw new Error(`pressed ${code}, the page saw ${seen.code}`);
    done.push({ ...press, at: seen.at, realOffset: seen.at - seen.beat });
  }
  return done;
}
