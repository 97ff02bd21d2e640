// Every timed game and the beat assessment played in the real window: keys
// pressed through WebDriver near the beats and once well off, the round seen
// through to its result, and the session the program wrote to disk read back
// with each press's timing error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { installBeatGrid, pressOnBeats } from '../lib/desktopBeats.js';
import { clickButton, POLL_MS, resumeStalled, retype, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';
import { readStoredSessions } from '../lib/storedSessions.js';

const suite = useDesktopSuite();
const BPM = 90;
const ROUND_MS = 120_000;
// The colour game needs twelve cues a round; at a slow beat its stall rule
// (a frame longer than half a beat) spares a loaded machine.
const COLOR_BPM = 54;
const COLOR_SECONDS = 15;
// How far a stored error may lie from the offset the press really had: the
// test reads the beat from the scheduled sounds, the game through its own clock mapping.
const MAPPING_MS = 40;
// How far the stored taps' spacing may lie from the spacing of the page's own
// stamps of the presses. A key sent through WebDriver is stamped by the page
// and, apart from it, by the program; on a loaded machine the two have come
// over 10 ms apart. (Real presses are held to 2 ms in the timing rig's test.)
const SPACING_MS = 20;
// Every game grades a press this near as correct, and one this far as not.
const NEAR_MS = 80;
const OFF_MS = 200;

/**
 * Five presses near every other beat from `first`, the fourth well late. A
 * busy page (software 3-D) may take a key press late; with a free beat
 * between presses a late press still meets a beat of its own.
 */
const nearAndOff = (first = 0, key = 'Space', step = 2) =>
  [0, 40, -40, OFF_MS, 0].map((offset, i) => ({ beat: first + i * step, offset, key }));

/** The free-practice settings of an engine game: 90 BPM, no time limit, the easiest level. */
async function freeEngineRound(app) {
  await clickButton(app, '自由练习');
  await clickButton(app, '90 BPM');
  await clickButton(app, '不限时');
  await clickButton(app, '初级');
  await clickButton(app, '开始训练');
}

/** Pauses an engine game with Escape and ends it from the pause dialog. */
async function endFromPause(app) {
  await app.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await clickButton(app, '结束并保存本次练习');
}

const inputValue = (app, css) => app.findElement(By.css(css)).getAttribute('value').then(Number);

const ASSESSMENT_STARTS = 3;

/**
 * Starts the assessment and waits until it measures. Its audio clock may
 * stand or start late on a loaded machine without a sound card; the
 * assessment then stops with a message, and a user starts it again.
 */
async function startAssessment(app, t) {
  await clickButton(app, '开始节拍评估');
  for (let attempt = 1; ; attempt += 1) {
    await clickButton(app, '开始评估');
    const state = await app.wait(() => app.executeScript(
      `const message = document.querySelector('.rhythm-assessment-message:not([data-seen])');
       if (message) {
         message.dataset.seen = 'true';
         return { message: message.textContent };
       }
       return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === '结束评估') ? { running: true } : null;`,
    ), 60_000, 'the assessment neither started measuring nor said why', POLL_MS);
    if (state.running) return;
    t.diagnostic(`start ${attempt} of the assessment stopped: ${state.message}`);
    if (attempt === ASSESSMENT_STARTS) throw new Error(`the assessment did not start ${ASSESSMENT_STARTS} times; last: ${state.message}`);
  }
}

// Whether a stall paused the drive in the round being played.
let driveStalled = false;

/** The beat of the drive's next target after the last press, once the road shows it. */
async function nextDriveTarget(app, grid, previous) {
  const beatMs = 60000 / grid.bpm;
  const after = previous?.beat ?? -1;
  return app.wait(async () => {
    const state = await app.executeScript("const d = document.querySelector('.drive-game')?.dataset; return d ? [d.paused, d.nextHitMs ?? ''] : null;");
    if (!state) return null;
    // a frame that takes longer than half a second pauses the drive (a loaded machine); go on as a user would
    if (state[0] === 'true') {
      driveStalled = true;
      await clickButton(app, '继续驾车');
      return null;
    }
    const beat = state[1] === '' ? null : Math.round(Number(state[1]) / beatMs);
    return beat !== null && beat > after ? beat : null;
  }, 30_000, 'the drive showed no next target', POLL_MS);
}

const engineGame = (task, card) => ({
  task, card, open: freeEngineRound, bpm: BPM, presses: nearAndOff(), end: endFromPause,
});

const rounds = [
  { ...engineGame('rhythm', '节拍命中'), end: (app) => clickButton(app, '完成训练') },
  {
    // eight heard beats, then the silent ones that are scored
    ...engineGame('rhythmContinue', '节拍消失'),
    presses: [...Array.from({ length: 8 }, (_, beat) => ({ beat, offset: 0, scored: false })), ...nearAndOff(8, 'Space', 1).slice(0, 4)],
    end: (app) => clickButton(app, '完成训练'),
  },
  engineGame('rhythmFruit', '切水果'),
  engineGame('rhythmDrum', '节奏鼓阵'),
  engineGame('rhythmBasketball', '投篮'),
  engineGame('rhythmSoccer', '足球射门'),
  engineGame('rhythmCannon', '大炮射击'),
  engineGame('rhythmPaintball', '彩弹射击'),
  {
    name: 'rhythmDual (跟拍)',
    task: 'rhythmDual',
    card: '双手节奏基本功',
    open: async (app) => {
      await clickButton(app, '跟拍');
      await clickButton(app, '90 BPM');
      await clickButton(app, '不限时');
      await clickButton(app, '开始训练');
    },
    bpm: BPM,
    // the left hand plays every beat
    presses: nearAndOff(0, 'KeyA'),
    end: (app) => clickButton(app, '完成训练'),
  },
  {
    name: 'rhythmDual (带练)',
    task: 'rhythmDual',
    card: '双手节奏基本功',
    open: async (app) => {
      await clickButton(app, '带练');
      await clickButton(app, '90 BPM');
      await clickButton(app, '开始训练');
      // the demonstration plays by itself; the left hand's stage is played
      await clickButton(app, '开始示范');
      await clickButton(app, '开始练左手', { ms: 30_000 });
    },
    bpm: BPM,
    // the stage has eight beats
    presses: nearAndOff(0, 'KeyA', 1),
    // the stage ends after its beats; its review offers to save
    end: async (app) => {
      await waitForShown(app, 'h1,h2', { text: '左手这一段结束', ms: 30_000 });
      await clickButton(app, '结束并保存');
    },
  },
  {
    task: 'rhythmColor',
    card: '毛球节拍',
    open: async (app) => {
      await clickButton(app, '跟节拍');
      await retype(app.findElement(By.css('.color-settings input[type=number]')), String(COLOR_BPM));
      await retype(app.findElement(By.xpath("//label[contains(., '训练时长')]//input")), String(COLOR_SECONDS));
      await clickButton(app, '开始训练');
      await clickButton(app, '开始练习');
    },
    bpm: COLOR_BPM,
    // A frame longer than half a beat (a loaded machine) pauses the round, and
    // a user goes on. A software-rendered window takes one such frame as the
    // first cue and the first verdict are drawn, so the presses start at beat
    // 2; a round paused meanwhile goes on before each press, as a user would.
    presses: nearAndOff(2).map((press) => ({ ...press, beat: async (app) => (await resumeStalled(app), press.beat) })),
    // its clock skips a stalled stretch, and a press inside one is not a tap
    mayLosePress: true,
    // a timed round ends by itself; presses made while it stood paused were
    // never taps of the round
    end: async (app) => {
      let stalled = false;
      await app.wait(async () => {
        stalled = (await resumeStalled(app)) || stalled;
        return app.executeScript("return document.body.textContent.includes('分享卡');");
      }, 90_000, 'the colour round did not end', POLL_MS);
      return { stalled };
    },
  },
  {
    task: 'rhythmDrive',
    card: '节奏驾车',
    open: async (app) => {
      driveStalled = false;
      await clickButton(app, '按拍换道');
      const bpm = await inputValue(app, '.drive-bpm input');
      // the drive keeps its own run time, with a beat on every whole beat of it
      await app.executeScript("window.__beatGrid.followRunClock('.drive-game', 'data-elapsed-ms');");
      await clickButton(app, '开始驾车');
      return bpm;
    },
    // a press on each target's beat changes lane there
    presses: [0, 40, -40, OFF_MS].map((offset) => ({ beat: nextDriveTarget, offset })),
    // a target is met only in the lane it wants: once a press is lost, the
    // presses after it leave the car in other lanes, however well timed
    gradedByLane: true,
    // the last target is judged when it reaches the car; a press made while
    // a stall held the drive paused was never a tap of the round
    end: async (app, grid, pressed) => {
      await nextDriveTarget(app, grid, pressed.at(-1));
      await clickButton(app, '结束训练');
      return { stalled: driveStalled };
    },
  },
  {
    name: 'assessment',
    task: 'rhythm',
    protocolVersion: 'rhythm-assessment-v1',
    open: startAssessment,
    bpm: 54,
    // the presses start once the count-in is over and the run measures
    presses: nearAndOff(3),
    // the assessment runs its full minute
    end: async () => {},
    result: '节拍评估报告',
  },
];

/**
 * The answered trials, sorted by tap time, each held against the press it
 * came from: its error is the offset the press really had from the nearest
 * beat, and that offset decides its grade. A press too far from every note of
 * its hand may be kept as an extra tap (the two-hand games do that).
 */
function checkTrials(t0, session, pressed, bpm, { lostAfterStall = false, gradedByLane = false } = {}) {
  const beatMs = 60000 / bpm;
  const answered = session.trials.filter((t) => t.inputSource !== 'none').sort((a, b) => a.tapAtMs - b.tapAtMs);
  let scored = pressed
    .filter((p) => p.scored !== false)
    .map((p) => ({ ...p, nearest: p.realOffset - Math.round(p.realOffset / beatMs) * beatMs }));
  // A loaded machine may deliver a synthetic press so late that it reaches the
  // beat of a later press and takes that beat's note; the later press then
  // finds none. The stamps stay honest, only the presses are crowded.
  const realBeat = (p) => p.beat + Math.round(p.realOffset / beatMs);
  const crowded = scored.filter((p, i) => scored.slice(0, i).some((q) => realBeat(q) === realBeat(p))).length;
  const mayLose = (lostAfterStall ? 1 : 0) + crowded;
  // A stall pause skips the stalled time: presses made meanwhile went to a
  // paused round. Where presses may be lost, the ones kept are found by their
  // errors, in order.
  const every = scored;
  const seen = JSON.stringify(answered.map((t) => [t.expectedAtMs, t.tapAtMs, t.timingErrorMs, t.extraTap ? 'extra' : t.correct]));
  const shown = (presses) => JSON.stringify(presses.map((p) => [p.beat, p.offset, Math.round(p.nearest)]));
  t0.diagnostic(`stored [expected, tap, error, correct]: ${seen}; pressed [beat, aimed, real offset]: ${shown(every)}`);
  if (mayLose > 0) {
    const wanted = scored.length - mayLose;
    let next = 0;
    scored = answered.flatMap((t) => {
      while (next < scored.length && Math.abs(t.timingErrorMs - scored[next].nearest) > MAPPING_MS) next += 1;
      return next < scored.length ? [scored[next++]] : [];
    });
    assert.ok(scored.length >= wanted, `more than ${mayLose} press(es) lost: ${JSON.stringify(answered.map((t) => t.timingErrorMs))}`);
  }
  const intended = shown(scored);
  assert.equal(answered.length, scored.length, `trials ${seen} for presses ${intended}`);
  // the round was played as meant: presses on the beat and one well off it
  assert.ok(scored.some((p) => Math.abs(p.nearest) <= NEAR_MS), `no press reached the page near a beat: ${intended}`);
  const offKept = scored.some((p) => Math.abs(p.nearest) >= OFF_MS - MAPPING_MS);
  // where a stall may have cost a press, the lost one may be the press off the beat
  if (offKept || mayLose === 0 || scored.length === every.length) {
    assert.ok(offKept, `no press reached the page off the beat: ${intended}`);
  } else {
    t0.diagnostic(`the press off the beat was lost: ${intended}`);
  }
  answered.forEach((t, i) => {
    const p = scored[i];
    const what = `press ${i} (beat ${p.beat}, ${Math.round(p.nearest)} ms off): ${seen}`;
    // the stored taps keep the presses' spacing whatever clock they are kept on
    const spacing = (t.tapAtMs - answered[0].tapAtMs) - (p.at - scored[0].at);
    if (!lostAfterStall) assert.ok(Math.abs(spacing) <= SPACING_MS, `tap spacing off by ${spacing} ms, ${what}`);
    // where a press was lost before this one, a lane-graded round judges it in another lane
    if (Math.abs(p.nearest) <= NEAR_MS && !(gradedByLane && every.indexOf(p) > i)) {
      assert.equal(t.correct, true, `a near press is correct, ${what}`);
    }
    if (Math.abs(p.nearest) >= OFF_MS - MAPPING_MS) assert.equal(t.correct, false, `an off press is not correct, ${what}`);
    if (t.extraTap) {
      assert.ok(Math.abs(p.nearest) >= OFF_MS - MAPPING_MS, `only an off press is an extra tap, ${what}`);
      return;
    }
    assert.ok(Math.abs(t.timingErrorMs - (t.tapAtMs - t.expectedAtMs)) <= 1, `error against its own times, ${what}`);
    assert.ok(Math.abs(t.timingErrorMs - p.nearest) <= MAPPING_MS, `error against the press, ${what}`);
  });
}

function storedCount() {
  try {
    return readStoredSessions(suite.profile).length;
  } catch {
    return 0; // a log caught mid-write reads again on the next poll
  }
}

test('a new teacher signs up with a participant', async () => {
  await signUpWithParticipant(suite.app, '小红');
});

for (const round of rounds) {
  test(`${round.name ?? round.task}: a round with key presses is played to its result and stored`, { timeout: ROUND_MS }, async (t) => {
    const { app } = suite;
    await app.navigate().refresh();
    await waitForApp(app);
    await waitForShown(app, '*', { text: '让动作跟上节拍' });
    await installBeatGrid(app);
    const before = await storedCount();

    let pressed;
    let bpm;
    let ended;
    try {
      if (round.card) await clickButton(app, round.card);
      bpm = (await round.open(app, t)) ?? round.bpm;
      const grid = { bpm, leadIn: 3 };
      pressed = await pressOnBeats(app, grid, round.presses);
      ended = await round.end(app, grid, pressed);
      await waitForShown(app, '*', { text: round.result ?? '分享卡', ms: 90_000 });
    } catch (failure) {
      if (process.env.TEMPOVIA_ROUNDS_SHOTS) {
        const shot = join(process.env.TEMPOVIA_ROUNDS_SHOTS, `${(round.name ?? round.task).replace(/\W+/g, '-')}.png`);
        await writeFile(shot, await app.takeScreenshot(), 'base64');
      }
      throw failure;
    }

    await app.wait(async () => (await storedCount()) > before, 15_000, 'the session was not written to disk', POLL_MS);
    const [session] = readStoredSessions(suite.profile);
    assert.equal(session.task, round.task);
    if (round.protocolVersion) assert.equal(session.protocolVersion, round.protocolVersion);
    checkTrials(t, session, pressed, bpm, { lostAfterStall: ended?.stalled === true || round.mayLosePress === true, gradedByLane: round.gradedByLane });
  });
}
