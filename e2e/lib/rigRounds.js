// Rounds played in the real window with the timing rig pressing on the beats
// it hears: how each is set up, started and ended, and a round played through
// to its stored session. The desktop tap-truth tests and the tap-timing
// benchmark share them.
import { Key } from 'selenium-webdriver';
import { clickButton, POLL_MS, waitForShown } from './desktopPage.js';
import { readStoredSessions } from './storedSessions.js';
import { WINDOW_NAME, busyPage, buttonMiddle, clickOnRig, elementMiddle, planArgs, pointArg, runRig, windowPointOf } from './timingRig.js';

// Early and late presses; one position in eight is left out, so the combo
// never reaches the music layers or the combo chime, whose sounds would mix
// with the beats.
export const OFFSETS = [-40, -25, -10, 0, 10, 25, 45, null];

/** The free-practice settings of an engine game: 90 BPM, no time limit, the easiest level. */
async function freeEngineRound(app) {
  await clickButton(app, '自由练习');
  await clickButton(app, '90 BPM');
  await clickButton(app, '不限时');
  await clickButton(app, '初级');
}

// Rounds are started as a user starts them, with a click through the X server
// on the start button; that click is also the first press the program sees
// from the window system.
const ENGINE_START = '开始训练';

/** Pauses an engine game with Escape and ends it from the pause dialog. */
async function endFromPause(app) {
  await app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await clickButton(app, '结束并保存本次练习');
}

const beatHit = { card: '节拍命中', open: freeEngineRound, startButton: ENGINE_START, end: (app) => clickButton(app, '完成训练'), bpm: 90 };
const basketball = { card: '投篮', open: freeEngineRound, startButton: ENGINE_START, end: endFromPause, bpm: 90 };

/**
 * Rounds by what they are played with: `keys` (keysym names, cycled per
 * position) or a pointer press on `tapArea`; `step` is the beats between
 * positions, `first` the position of the first press (1 after the lead-in
 * by default). `startButton` is the text of the button that starts the round,
 * `result` what shows once the round is saved.
 */
export const rigRounds = {
  beatHitKeys: { name: 'beat-hit round, Space', ...beatHit, keys: ['space'] },
  beatHitScreen: { name: 'beat-hit round, screen taps', ...beatHit, tapArea: '.rp-sync-stage' },
  basketballKeys: { name: '3-D basketball round, Space', ...basketball, keys: ['space'] },
  basketballScreen: { name: '3-D basketball round, screen taps', ...basketball, tapArea: '.rhythm-sports-play' },
  twoHand: {
    // the left hand strikes on the beats, the right one on the eighths between them
    name: 'two-hand round, A on the beats and L between them',
    card: '双手节奏基本功',
    open: async (app) => {
      await clickButton(app, '跟拍');
      await clickButton(app, '90 BPM');
      await clickButton(app, '不限时');
    },
    startButton: ENGINE_START,
    end: (app) => clickButton(app, '完成训练'),
    bpm: 90,
    keys: ['a', 'l'],
    step: 0.5,
  },
  assessment: {
    // 54 beats at 54 BPM, each pressed; it ends by itself. Its count-in is
    // quieter, and its first click may be lost as the sound starts: the
    // grid anchors on the first louder beat after a count-in click.
    name: 'assessment',
    leadIn: 2,
    louderAnchor: 1.2,
    open: (app) => clickButton(app, '开始节拍评估'),
    startButton: '开始评估',
    // its first beat is the rig's position 0
    first: 0,
    end: async () => {},
    bpm: 54,
    keys: ['space'],
    positions: 54,
    offsets: OFFSETS.filter((o) => o !== null),
    result: '节拍评估报告',
  },
};

const windowPoints = new WeakMap();

/** Starts the rig on its plan, focused on the program's window; answers it once it records. */
async function startRig(args, { sound, logs = [], ms }) {
  const rig = runRig(['--window', WINDOW_NAME, ...args, ...logs, '--tail-ms', '500', '--max-ms', String(ms)], { env: sound.env });
  const focus = await rig.next('focus');
  if (!focus.focused) throw new Error('the program window took no input focus');
  await rig.next('ready');
  return rig;
}

/**
 * Sets the round up from the home view, starts it with the rig pressing
 * `positions` times at `offsets` from the beats, the page busy when asked;
 * answers what the rig did once it is done (the round still runs). `ms`
 * bounds the rig's run; `logs` are extra rig options.
 */
export async function playOnRig(app, round, { sound, positions, offsets = OFFSETS, busy = false, ms, logs }) {
  if (round.card) await clickButton(app, round.card);
  await round.open(app);
  if (!windowPoints.has(app)) windowPoints.set(app, await windowPointOf(app));
  const toWindow = windowPoints.get(app);
  const start = toWindow(await buttonMiddle(app, round.startButton));
  const plan = {
    bpm: round.bpm, count: positions, offsets, step: round.step ?? 1, first: round.first ?? 1, leadIn: round.leadIn, louderAnchor: round.louderAnchor,
  };
  const load = busy ? await busyPage(app) : null;
  try {
    let rig;
    if (round.tapArea) {
      // the tap area shows with the round, before its count-in ends
      await clickOnRig(start);
      await waitForShown(app, round.tapArea);
      const at = toWindow(await elementMiddle(app, round.tapArea));
      rig = await startRig(planArgs({ ...plan, button: 1, at }), { sound, logs, ms });
    } else {
      rig = await startRig([...planArgs({ ...plan, keys: round.keys }), '--click', pointArg(start)], { sound, logs, ms });
    }
    return await rig.finished(ms + 10_000);
  } finally {
    await load?.stop();
  }
}

/** How many sessions the profile holds on disk. */
export function storedCount(profile) {
  try {
    return readStoredSessions(profile).length;
  } catch {
    return 0; // a log caught mid-write reads again on the next poll
  }
}

/** Ends the round, waits for its result and answers the session stored after the `before` ones. */
export async function finishRound(app, round, profile, before) {
  await round.end(app);
  await waitForShown(app, '*', { text: round.result ?? '分享卡', ms: 90_000 });
  await app.wait(async () => storedCount(profile) > before, 15_000, 'the session was not written to disk', POLL_MS);
  return readStoredSessions(profile)[0];
}
