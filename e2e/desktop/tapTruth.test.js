// Presses made through the X server, as a keyboard or mouse makes them, on
// beats heard from the sound the program plays: every stored tap's recorded
// error must be the true one within 2 ms. The truth is measured outside the
// program by the timing rig: the press's moment minus the heard onset of its
// beat (when the beat's sound reached the sink), both on CLOCK_MONOTONIC. Each round is played with the page idle and
// with its main thread busy 50 ms of every 500 ms. With
// TEMPOVIA_TAP_TRUTH_DUMP set to a folder, each round leaves there what the
// rig recorded, its results with the stored session, and a screenshot of a failure.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';
import { finishRound, playOnRig, rigRounds, storedCount } from '../lib/rigRounds.js';
import { figures, focusWindow, formatFigures, nearestOnset, pairTaps, startSoundServer } from '../lib/timingRig.js';

describe('presses through the X server on the timing rig', () => {
  let sound;
  const suite = useDesktopSuite({
    prepare: async (profile) => {
      sound = await startSoundServer();
      Object.assign(profile.env, sound.env);
    },
  });
  after(() => sound?.stop());

  const TRUTH_MS = 2;
  const ROUND_MS = 180_000;
  // the rig gives up before the test does, and says why
  const RIG_MS = ROUND_MS - 40_000;
  const POSITIONS = 16;
  const dump = process.env.TEMPOVIA_TAP_TRUTH_DUMP;

  // The assessment runs its full minute: it is played once, on a busy page.
  const rounds = [
    rigRounds.beatHitKeys, rigRounds.beatHitScreen, rigRounds.basketballKeys, rigRounds.twoHand,
    { ...rigRounds.assessment, loads: ['busy'] },
  ];
  // The truth holds only while the X server acts on a press at once and the
  // sound output plays each beat whole: on a machine so starved that a press
  // takes longer than this to take effect, or that a beat's start is lost on
  // the way out (heard cut in), beats can miss the sink and presses run into
  // each other. Such a round is played again, and its problems are shown.
  const STARVED_PRESS_MS = 20;
  const PLAYS = 3;

  test('a new teacher signs up with a participant', async () => {
    await signUpWithParticipant(suite.app, '小红');
    await focusWindow();
  });

  /** How many onsets the host sent the page, and how far they lay from the rig's (host minus rig). */
  function hostOnsetsBesideRig(hostMs, onsets) {
    const apart = hostMs.map((h) => nearestOnset(onsets, h, 50)).map((o, i) => (o ? hostMs[i] - o.t : NaN)).filter(Number.isFinite);
    return `the host sent the page ${hostMs.length} onsets, ${apart.length} within 50 ms of the rig's; host - rig: ${formatFigures(figures(apart))}`;
  }

  /** Plays the round once on the rig: the problems found, and whether the machine was starved meanwhile. */
  async function play(t, round, load, name) {
    const { app, profile } = suite;
    await app.navigate().refresh();
    await waitForApp(app);
    await waitForShown(app, '*', { text: '让动作跟上节拍' });
    const before = storedCount(profile);
    const positions = round.positions ?? POSITIONS;
    // what the program's own listener told the page it heard, to set beside the rig's onsets
    await app.executeScript("window.__hostOnsets = []; window.__HOST__.listen('output-onset', (e) => window.__hostOnsets.push(e.payload.hostMs));");
    let run;
    let session;
    try {
      run = await playOnRig(app, round, {
        sound, positions, offsets: round.offsets, busy: load === 'busy', ms: RIG_MS, logs: dump ? ['--audio-log', `${name}.f32`] : [],
      });
      const heard = run.onsets.slice(0, 12).map((o) => [o.t === null ? null : +o.t.toFixed(1), +o.peak.toFixed(3)]);
      assert.deepEqual(run.errors, [], `the rig heard first [t, peak]: ${JSON.stringify(heard)}`);
      session = await finishRound(app, round, profile, before);
    } catch (failure) {
      if (dump) await writeFile(`${name}.png`, await app.takeScreenshot(), 'base64');
      throw failure;
    }
    if (dump) await writeFile(`${name}.json`, JSON.stringify({ run, session }));

    t.diagnostic(`rig: ${JSON.stringify(run.summary)}`);
    t.diagnostic(hostOnsetsBesideRig(await app.executeScript('return window.__hostOnsets;'), run.onsets));
    const slowPresses = (run.summary?.pressWidthMs?.max ?? 0) > STARVED_PRESS_MS;
    const late = run.skips.filter((s) => s.reason === 'late');
    if (late.length > 0) return { starved: slowPresses, problems: [`the rig was too late for ${late.length} of ${positions} positions`] };
    const { rows, lost, unexpected } = pairTaps(session.trials, run, { periodMs: (round.step ?? 1) * 60000 / round.bpm });
    const starved = slowPresses || rows.some((r) => r.heard?.cutIn);
    const table = rows.map((r) => [
      r.press.input, +r.truth.toFixed(2), r.recorded, +r.diff.toFixed(2), +r.press.uncertaintyMs.toFixed(2), r.heard?.cutIn ? 'cut in' : '',
    ]);
    t.diagnostic(`[input, true error, recorded error, recorded - true, press uncertainty, beat]: ${JSON.stringify(table)}`);
    t.diagnostic(`recorded - true: ${formatFigures(figures(rows.map((r) => r.diff).filter(Number.isFinite)))}`);
    const problems = [
      ...lost.map((p) => `the press at ${p.at.toFixed(1)} (${p.input}, ${p.offsetMs} ms) was not stored as a tap`),
      ...unexpected.map((tap) => `the tap stored at ${tap.tapAtMs} matches no press`),
      ...rows.filter((r) => !r.heard).map((r) => `no beat was heard near the press at ${r.press.at.toFixed(1)}`),
      // a beat sound scheduled too late to fade in starts where it is heard, late
      ...rows.filter((r) => r.heard?.cutIn).map((r) => `the beat of the press at ${r.press.at.toFixed(1)} was played late, cut in`),
      ...rows.filter((r) => r.heard && !(Math.abs(r.diff) <= TRUTH_MS))
        .map((r) => `true error ${r.truth.toFixed(2)} ms recorded as ${r.recorded}`),
    ];
    return { starved, problems: problems.length > 0 ? [`${problems.length} problems with ${run.presses.length} presses`, ...problems] : [] };
  }

  for (const round of rounds) {
    for (const load of round.loads ?? ['idle', 'busy']) {
      test(`${round.name}, page ${load}: each recorded error is the true one within ${TRUTH_MS} ms`, { timeout: ROUND_MS * PLAYS }, async (t) => {
        const name = join(dump ?? '', `${round.name.replace(/\W+/g, '-')}-${load}`);
        let outcome;
        for (let attempt = 1; attempt <= PLAYS; attempt += 1) {
          outcome = await play(t, round, load, attempt === 1 ? name : `${name}-${attempt}`);
          if (outcome.problems.length === 0 || !outcome.starved) break;
          t.diagnostic(`play ${attempt}: the X server took over ${STARVED_PRESS_MS} ms to act on a press, or a beat's start was lost on the way out; played again: ${JSON.stringify(outcome.problems)}`);
        }
        assert.deepEqual(outcome.problems, []);
      });
    }
  }
});
