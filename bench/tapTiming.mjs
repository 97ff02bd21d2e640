// Tap timing against physical truth in the real desktop window. The program
// plays into a private PulseAudio; the timing rig (build/timing_rig) hears
// the beats at the sink, presses keys or the pointer through the X server at
// offsets from them, and times both on CLOCK_MONOTONIC. Rounds of `seconds`
// each: the beat-hit game with the page idle and with its main thread busy
// 50 ms of every 500 ms, and the 3-D basketball game, each with keys and with
// screen taps. Per round it prints:
// - recorded − true error of each stored tap (the true error being the press
//   moment minus its beat's heard onset, when the beat's sound reached the
//   sink): p50, p99 and max of its size, and its median by the sink's own
//   clock, which plays a sound a sink buffer after it arrives;
// - heard − recorded beat: the heard onset minus the beat the program
//   recorded (the stored tap time minus its error, on the page clock, mapped to
//   CLOCK_MONOTONIC through the host's clock command);
// - how long after the press the page handled it, and the rig's own error.
// A beat whose sound started late (its fade-in cut: scheduled too late, or
// its start lost on the way out) is heard where it starts; the taps on such
// beats are counted, and the figures are given again without them. Stretches
// with no heard beat (the sound stopped, or the round was held after its clock
// stood) are counted too: the taps in them have no truth and are left out.
// usage (under a display): TEMPOVIA_BINARY=build/tempovia node bench/tapTiming.mjs [seconds]
// TAP_TIMING_DUMP=file keeps every round's raw results; TAP_TIMING_ROUNDS=0,2 plays only those conditions.
import { writeFileSync } from 'node:fs';
import { closeApp, makeProfile, openApp, startDriver, waitForApp } from '../e2e/lib/desktop.js';
import { signUpWithParticipant, waitForShown } from '../e2e/lib/desktopPage.js';
import { pageClockOffset } from '../e2e/lib/pageClock.js';
import { finishRound, playOnRig, rigRounds, storedCount } from '../e2e/lib/rigRounds.js';
import { figures, focusWindow, pairTaps, quantile, startSoundServer } from '../e2e/lib/timingRig.js';

const seconds = Number(process.argv[2] ?? 60);
const GOAL = { p99: 2, max: 4, heardMedian: 1 };

const allConditions = [
  { round: rigRounds.beatHitKeys, load: 'idle' },
  { round: rigRounds.beatHitKeys, load: 'busy' },
  { round: rigRounds.beatHitScreen, load: 'idle' },
  { round: rigRounds.beatHitScreen, load: 'busy' },
  { round: rigRounds.basketballKeys, load: 'idle' },
  { round: rigRounds.basketballScreen, load: 'idle' },
];
const conditions = process.env.TAP_TIMING_ROUNDS
  ? process.env.TAP_TIMING_ROUNDS.split(',').map((i) => allConditions[Number(i)]).filter(Boolean)
  : allConditions;

// Runs in the page before a round: when each press was handled, on the page clock.
const WATCH_HANDLING = `
  window.__handled = [];
  for (const type of ['keydown', 'pointerdown']) {
    window.addEventListener(type, () => window.__handled.push(performance.now()), true);
  }`;

async function measure(app, profile, sound, { round, load }) {
  await app.navigate().refresh();
  await waitForApp(app);
  await waitForShown(app, '*', { text: '让动作跟上节拍' });
  await app.executeScript(WATCH_HANDLING);
  const stored = storedCount(profile);
  const positions = Math.round((seconds * round.bpm) / 60);
  // the page clock on CLOCK_MONOTONIC, read before and after the round
  const clockBefore = await pageClockOffset(app);
  const run = await playOnRig(app, round, { sound, positions, busy: load === 'busy', ms: (seconds + 60) * 1000 });
  if (run.errors.length > 0) throw new Error(`timing rig: ${run.errors.join('; ')}`);
  const clockAfter = await pageClockOffset(app);
  const clock = {
    offset: (clockBefore.offset + clockAfter.offset) / 2,
    drift: clockAfter.offset - clockBefore.offset,
    uncertainty: Math.max(clockBefore.uncertainty, clockAfter.uncertainty),
  };
  const handledPage = await app.executeScript('return window.__handled;');
  const session = await finishRound(app, round, profile, stored);
  const { rows, lost, unexpected } = pairTaps(session.trials, run, { periodMs: 60000 / round.bpm });
  const heardRows = rows.filter((r) => r.heard);
  const handled = handledPage.map((t) => t + clock.offset);
  const handlingDelays = run.presses.map((p) => {
    const next = handled.filter((t) => t >= p.at - 1 && t < p.at + 500);
    return next.length > 0 ? Math.min(...next) - p.at : null;
  }).filter((d) => d !== null);
  return {
    name: `${round.name}, page ${load}`,
    presses: run.presses.length,
    lost: lost.length,
    unexpected: unexpected.length,
    cutIn: heardRows.filter((r) => r.heard.cutIn).length,
    silences: silences(run.onsets.map((o) => o.t), 60000 / round.bpm),
    recorded: heardRows.map((r) => r.diff),
    // a beat sound started late (its fade-in cut) is heard later than the program placed it
    recordedInTime: heardRows.filter((r) => !r.heard.cutIn).map((r) => r.diff),
    recordedByPlayed: heardRows.map((r) => r.diff + (r.heard.played - r.heard.t)),
    // the beat the program recorded: tap time minus its error, on the page clock
    heardMinusRecorded: heardRows.map((r) => r.heard.t - (r.trial.tapAtMs - r.trial.timingErrorMs + clock.offset)),
    handlingDelays,
    rig: {
      pressUncertainty: run.presses.map((p) => p.uncertaintyMs),
      onsetSpread: run.onsets.map((o) => o.envelopeSpreadMs).filter(Number.isFinite),
      sinkLatency: run.summary.sinkLatencyMs,
      sinkLatencySpread: run.summary.sinkLatencySpreadMs,
      clock,
    },
    run,
    trials: session.trials,
  };
}

/** Stretches (ms) between heard beats longer than one and a half beats: the sound stopped, or the round was held. */
function silences(onsets, periodMs) {
  return onsets.slice(1).map((t, i) => t - onsets[i]).filter((gap) => gap > 1.5 * periodMs);
}

const ms = (v) => `${v.toFixed(2)} ms`;
const met = (ok) => (ok ? 'met' : 'NOT met');

function report(result) {
  console.log(`${result.name}: ${result.presses} presses, ${result.recorded.length} taps paired`
    + `${result.lost ? `, ${result.lost} presses not stored` : ''}${result.unexpected ? `, ${result.unexpected} taps without a press` : ''}`
    + `${result.cutIn ? `, ${result.cutIn} beats played late (cut in)` : ''}`
    + `${result.silences.length ? `, ${result.silences.length} silences (longest ${(Math.max(...result.silences) / 1000).toFixed(1)} s)` : ''}`);
  if (result.recorded.length === 0) return;
  const r = figures(result.recorded);
  console.log(`  recorded − true error:   p50 ${ms(r.p50)}, p99 ${ms(r.p99)}, max ${ms(r.max)} (signed median ${ms(r.median)})`
    + `   goal p99 ≤ ${GOAL.p99} ms, max ≤ ${GOAL.max} ms: ${met(r.p99 <= GOAL.p99 && r.max <= GOAL.max)}`);
  if (result.cutIn > 0 && result.recordedInTime.length > 0) {
    const t = figures(result.recordedInTime);
    console.log(`  on beats played in time: p50 ${ms(t.p50)}, p99 ${ms(t.p99)}, max ${ms(t.max)} (signed median ${ms(t.median)}, n ${t.n})`);
  }
  console.log(`  the same by the sink's clock: signed median ${ms(quantile(result.recordedByPlayed, 0.5))}`);
  const h = figures(result.heardMinusRecorded);
  console.log(`  heard − recorded beat:   median ${ms(h.median)}, |·| p50 ${ms(h.p50)}, p99 ${ms(h.p99)}`
    + `   goal |median| ≤ ${GOAL.heardMedian} ms: ${met(Math.abs(h.median) <= GOAL.heardMedian)}`);
  if (result.handlingDelays.length > 0) {
    console.log(`  page handled the press:  p50 ${ms(quantile(result.handlingDelays, 0.5))}, p99 ${ms(quantile(result.handlingDelays, 0.99))} after it`);
  }
  const { rig } = result;
  console.log(`  rig's own error:         press moment ±${ms(quantile(rig.pressUncertainty, 0.5))} p50, ±${ms(Math.max(...rig.pressUncertainty))} max;`
    + ` onset envelope spread p50 ${ms(quantile(rig.onsetSpread, 0.5))}, max ${ms(Math.max(...rig.onsetSpread))};`
    + ` the sink's clock plays a beat ${ms(rig.sinkLatency)} after it arrives (IQR ${ms(rig.sinkLatencySpread)});`
    + ` page clock ±${ms(rig.clock.uncertainty)}, moved ${ms(rig.clock.drift)} over the round`);
}

const sound = await startSoundServer();
const profile = await makeProfile();
Object.assign(profile.env, sound.env);
const driver = await startDriver(profile);
const app = await openApp(driver.url);
const results = [];
try {
  await signUpWithParticipant(app, '测时');
  await focusWindow();
  console.log(`tap timing against the timing rig, ${seconds} s rounds (truth: X-server press moments and heard beat onsets on CLOCK_MONOTONIC)`);
  for (const condition of conditions) {
    try {
      const result = await measure(app, profile, sound, condition);
      results.push(result);
      report(result);
    } catch (error) {
      console.log(`${condition.round.name}, page ${condition.load}: not measured: ${error.message}`);
    }
  }
} finally {
  await closeApp(app);
  await driver.stop();
  await profile.remove();
  await sound.stop();
}
if (process.env.TAP_TIMING_DUMP) writeFileSync(process.env.TAP_TIMING_DUMP, JSON.stringify(results));
const all = results.flatMap((r) => r.recorded);
if (all.length > 0) {
  const r = figures(all);
  console.log(`all rounds: recorded − true error p50 ${ms(r.p50)}, p99 ${ms(r.p99)}, max ${ms(r.max)}: goal ${met(r.p99 <= GOAL.p99 && r.max <= GOAL.max)}`);
}
