// Key presses placed on the beats of a round in the desktop window. The beat
// grid is read in the page from the sounds the round schedules (see
// beatGrid.js); presses go through WebDriver key actions, which reach the page
// a few ms after they are sent, so each press's real time is the key event's
// own stamp, recorded in the page.
import { Key } from 'selenium-webdriver';
import { recordScheduledSounds } from './beatGrid.js';
import { waitUntilEpoch } from './harness.js';
import { POLL_MS } from './desktopPage.js';

const KEYS = { Space: Key.SPACE, KeyA: 'a', KeyL: 'l' };
const LEAD_IN_WAIT_MS = 30_000;
const PLACING_READS = 5;
// Without a sound card the audio clock may stand still a moment on a loaded
// machine, and every later beat falls that much later: each beat is placed
// again this long before its press, and a reading that comes in later than
// PLACED_BY before the press is not waited for.
const REPLACE_AHEAD_MS = 600;
const PLACED_BY_MS = 30;

/** Starts recording scheduled sounds and key presses in the page; call before a round starts. */
export async function installBeatGrid(driver) {
  await driver.executeScript(`(${recordScheduledSounds})();`);
}

/** Epoch ms at which the page's beat k falls, or null before the lead-in. */
async function beatEpoch(driver, k, grid) {
  const sent = Date.now();
  const untilBeat = await driver.executeScript(
    'const at = window.__beatGrid.beatAt(arguments[0], arguments[1], arguments[2]); return at === null ? null : at - performance.now();',
    k, grid.bpm, grid.leadIn,
  );
  const answered = Date.now();
  return untilBeat === null ? null : { at: (sent + answered) / 2 + untilBeat, roundTrip: answered - sent };
}

/**
 * Beat 0's epoch from the quickest of a few readings of beat k (a busy page
 * answers late), or null when no reading came in by the epoch `by`.
 */
async function placeBeat(driver, k, grid, by = Infinity) {
  let best = null;
  for (let i = 0; i < PLACING_READS && Date.now() < by; i += 1) {
    const reading = await beatEpoch(driver, k, grid);
    if (Date.now() > by) break;
    if (reading && (!best || reading.roundTrip < best.roundTrip)) best = reading;
  }
  return best ? best.at - k * (60000 / grid.bpm) : null;
}

/**
 * Presses keys at offsets from beats: presses is a list of { beat, offset, key }
 * in time order (key defaults to Space; beat may be a function of the driver,
 * the grid and the press before, answering the beat); grid is { bpm, leadIn }.
 * The beats are placed before the first press and again shortly before each
 * press, never holding a press up for a busy page. Answers, per press, the
 * key event's page time and the offset from its beat that the press really had.
 */
export async function pressOnBeats(driver, grid, presses) {
  const beatMs = 60000 / grid.bpm;
  await driver.executeScript('window.__beatGrid.forget();');
  try {
    await driver.wait(() => beatEpoch(driver, 0, grid), LEAD_IN_WAIT_MS, 'the round did not schedule its beats', POLL_MS);
  } catch (failure) {
    // a round that would not start says why on the page
    const said = await driver.executeScript("return [...document.querySelectorAll('[role=alert]')].map((el) => el.textContent).join(' | ');");
    if (said) failure.message += `; the page says: ${said}`;
    throw failure;
  }
  let zero = await placeBeat(driver, 0, grid);
  const done = [];
  for (const spec of presses) {
    let { beat } = spec;
    if (typeof beat === 'function') {
      beat = await beat(driver, grid, done.at(-1));
      zero = await placeBeat(driver, beat, grid);
    }
    const code = spec.key ?? 'Space';
    const aimedFrom = (beatZero) => beatZero + beat * beatMs + spec.offset;
    const aimed = aimedFrom(zero);
    if (aimed - Date.now() > REPLACE_AHEAD_MS) {
      await waitUntilEpoch(aimed - REPLACE_AHEAD_MS);
      zero = (await placeBeat(driver, beat, grid, aimed - PLACED_BY_MS)) ?? zero;
    }
    await waitUntilEpoch(aimedFrom(zero) - 1);
    await driver.actions().keyDown(KEYS[code]).keyUp(KEYS[code]).perform();
    done.push({ ...spec, beat, code });
  }
  const seen = await driver.wait(
    () => driver.executeScript(
      `const [presses, bpm, leadIn] = arguments;
       const g = window.__beatGrid;
       if (g.keys.length < presses.length) return null;
       return g.keys.slice(0, presses.length).map((key, i) => ({ code: key.code, at: key.at, beatAt: g.beatAt(presses[i].beat, bpm, leadIn) }));`,
      done.map(({ beat }) => ({ beat })), grid.bpm, grid.leadIn,
    ),
    10_000,
    'the key presses did not reach the page',
    POLL_MS,
  );
  return done.map((press, i) => {
    if (seen[i].code !== press.code) throw new Error(`pressed ${press.code}, the page saw ${seen[i].code}`);
    return { ...press, at: seen[i].at, realOffset: seen[i].at - seen[i].beatAt };
  });
}
