// Physical truth for tap timing in the real window: a private PulseAudio
// that the program plays into, and the timing rig (build/timing_rig), which
// hears the sink's beats and presses keys or the pointer through the X server,
// all on CLOCK_MONOTONIC. A press's true error is its moment minus the heard
// onset of its beat; the program's recorded error is held against it.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { BINARY, waitUntil, withTimeout } from './desktop.js';

export const RIG_BINARY = process.env.TIMING_RIG ?? join(dirname(BINARY), 'timing_rig');
export const WINDOW_NAME = 'Tempovia';

const SOUND_SERVER_START_MS = 10_000;
const RIG_STOP_MS = 10_000;

/**
 * Starts a PulseAudio of its own with one null sink, `out`, in a temporary
 * folder. `env` holds what a program needs to play into it; `stop()` ends
 * the server and removes the folder.
 */
export async function startSoundServer() {
  const root = await mkdtemp(join(tmpdir(), 'tempovia-sound-'));
  const home = join(root, 'home');
  const runtime = join(root, 'run');
  await mkdir(home);
  await mkdir(runtime);
  await chmod(runtime, 0o700);
  const socket = join(root, 'native');
  const child = spawn('pulseaudio', [
    '-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    // float samples keep the quietest start of a sound above rounding
    '-L', 'module-null-sink sink_name=out rate=48000 format=float32le',
    '-L', `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
  ], { env: { ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime }, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { log += chunk; });
  const exited = new Promise((ok) => child.once('exit', ok));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await withTimeout(exited, 5_000, 'stopping PulseAudio').catch(() => child.kill('SIGKILL'));
    }
    await rm(root, { recursive: true, force: true });
  };
  try {
    await waitUntil(() => existsSync(socket) || child.exitCode !== null, SOUND_SERVER_START_MS, 'PulseAudio did not open its socket');
    if (child.exitCode !== null) throw new Error(`PulseAudio exited with ${child.exitCode}: ${log}`);
  } catch (error) {
    await stop();
    throw error;
  }
  const server = `unix:${socket}`;
  return { server, env: { PULSE_SERVER: server }, stop };
}

/** The rig's options for a plan: presses at `offsets` (ms, cycled; null skips a position) from the beats heard. */
export function planArgs({ bpm, periodMs = 60000 / bpm, count, offsets, keys, button, at, leadIn = 3, louderAnchor = 0, first = 1, step = 1 }) {
  const args = [
    '--period-ms', String(periodMs), '--lead-in', String(leadIn), '--louder-anchor', String(louderAnchor), '--first', String(first),
    '--step', String(step), '--count', String(count), `--offsets=${offsets.map((o) => (o === null ? 'x' : String(o))).join(',')}`,
  ];
  if (keys) return [...args, '--keys', keys.join(',')];
  return [...args, '--button', String(button), '--at', pointArg(at)];
}

/** A window point as the rig takes it. */
export const pointArg = ({ x, y }) => `${Math.round(x)},${Math.round(y)}`;

/** Clicks button 1 through the X server at a window point, as a user does. */
export async function clickOnRig(at) {
  const { errors } = await runRig(['--no-audio', '--window', WINDOW_NAME, '--click', pointArg(at)]).finished(RIG_STOP_MS);
  if (errors.length > 0) throw new Error(`timing rig: ${errors.join('; ')}`);
}

/**
 * Runs the rig with `args`. `next(type)` answers its next line of that type
 * (ready, focus, move, press, ...); `finished(ms)` waits for it to end and
 * answers what it heard and did: { errors, onsets:
 * [{ t, played, frame, peak, cutIn, envelopeSpreadMs }], presses, skips, summary }:
 * an onset's t is when its beat reached the sink, played when the sink's own
 * clock plays it, a sink buffer later.
 */
export function runRig(args, { env = {} } = {}) {
  const child = spawn(RIG_BINARY, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const waiting = [];
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const failure = () => lines.find((l) => l.type === 'error')?.message ?? (stderr.trim() || `the rig exited with ${child.exitCode}`);
  const wake = () => {
    for (const waiter of [...waiting]) waiter();
  };
  createInterface({ input: child.stdout }).on('line', (text) => {
    try {
      lines.push(JSON.parse(text));
    } catch {
      lines.push({ type: 'unreadable', text });
    }
    wake();
  });
  const exited = new Promise((ok) => child.once('close', ok)).then(() => wake());
  let taken = 0;
  const next = (type, ms = 30_000) => withTimeout(new Promise((resolve, reject) => {
    const look = () => {
      const index = lines.findIndex((l, i) => i >= taken && l.type === type);
      if (index >= 0) {
        taken = index + 1;
        waiting.splice(waiting.indexOf(look), 1);
        resolve(lines[index]);
      } else if (child.exitCode !== null || lines.some((l) => l.type === 'error')) {
        waiting.splice(waiting.indexOf(look), 1);
        reject(new Error(`the rig gave no ${type} line: ${failure()}`));
      }
    };
    waiting.push(look);
    look();
  }), ms, `waiting for the rig's ${type} line`);
  // what the rig heard and did; `errors` holds what stopped it, if anything
  const result = () => {
    const errors = lines.filter((l) => l.type === 'error').map((l) => l.message);
    const final = lines.find((l) => l.type === 'onsets');
    const summary = lines.find((l) => l.type === 'summary');
    if (!final || !summary) errors.push(`the rig ended without its results: ${failure()}`);
    const live = lines.filter((l) => l.type === 'onset').map((l) => ({ t: l.t, peak: l.peak, cutIn: l.cutIn }));
    const onsets = final ? final.t.map((t, i) => ({
      t,
      played: final.played[i],
      frame: final.frame[i],
      peak: final.peak[i],
      cutIn: final.cutIn[i] === 1,
      envelopeSpreadMs: final.envelopeSpreadMs[i],
    })) : live;
    return {
      errors,
      onsets,
      presses: lines.filter((l) => l.type === 'press'),
      skips: lines.filter((l) => l.type === 'skip'),
      summary,
    };
  };
  return {
    next,
    finished: async (ms) => {
      try {
        await withTimeout(exited, ms, 'the timing rig');
      } catch (error) {
        child.kill('SIGKILL');
        throw error;
      }
      return result();
    },
  };
}

/** Gives the program's window the X input focus, as a click on it would; keys from the X server go there. */
export async function focusWindow() {
  const rig = runRig(['--no-audio', '--window', WINDOW_NAME]);
  const focus = await rig.next('focus');
  const { errors } = await rig.finished(RIG_STOP_MS);
  if (errors.length > 0) throw new Error(`timing rig: ${errors.join('; ')}`);
  if (!focus.focused) throw new Error('the program window did not take the input focus');
  return focus;
}

/**
 * Where a page point lies in the window, for pointer presses: the pointer is
 * moved through the X server and the page says where it saw it.
 */
export async function windowPointOf(driver) {
  await driver.executeScript(`
    window.__rigPointer = null;
    window.addEventListener('pointermove', (e) => { window.__rigPointer = [e.clientX, e.clientY]; }, true);`);
  const seen = async (x, y) => {
    const { errors } = await runRig(['--no-audio', '--window', WINDOW_NAME, '--move', `${x},${y}`]).finished(RIG_STOP_MS);
    if (errors.length > 0) throw new Error(`timing rig: ${errors.join('; ')}`);
    return driver.wait(async () => {
      const at = await driver.executeScript('return window.__rigPointer;');
      return at && at[0] !== null ? at : null;
    }, 10_000, 'the page saw no pointer move from the X server');
  };
  // two places, so that the pointer surely moves
  await seen(101, 101);
  await driver.executeScript('window.__rigPointer = null;');
  const [clientX, clientY] = await seen(100, 100);
  const dx = 100 - clientX;
  const dy = 100 - clientY;
  return ({ x, y }) => ({ x: x + dx, y: y + dy });
}

/** The middle of the button whose text holds `text`, scrolled into view (CSS pixels from the viewport's corner). */
export async function buttonMiddle(driver, text) {
  return driver.wait(() => driver.executeScript(`
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.replace(/\\s+/g, ' ').includes(arguments[0]));
    if (!button) return null;
    button.scrollIntoView({ block: 'center' });
    const r = button.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`, text), 10_000, `no button "${text}"`, 50);
}

/** The middle of the element matching `css` on the page (CSS pixels from the viewport's corner). */
export async function elementMiddle(driver, css) {
  return driver.executeScript(`
    const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`, css);
}

/**
 * Keeps the page's main thread busy: a loop of `spinMs` every `everyMs`, as
 * heavy drawing or a slow handler would. `stop()` ends it.
 */
export async function busyPage(driver, { spinMs = 50, everyMs = 500 } = {}) {
  await driver.executeScript(`
    const [spin, every] = arguments;
    clearInterval(window.__busyPage);
    window.__busyPage = setInterval(() => {
      const end = performance.now() + spin;
      while (performance.now() < end) { /* busy */ }
    }, every);`, spinMs, everyMs);
  return { stop: () => driver.executeScript('clearInterval(window.__busyPage);') };
}

/** The onset nearest to `t` (ms), or null when none lies within `withinMs`. */
export function nearestOnset(onsets, t, withinMs) {
  let best = null;
  for (const onset of onsets) {
    if (Number.isFinite(onset.t) && (!best || Math.abs(onset.t - t) < Math.abs(best.t - t))) best = onset;
  }
  return best && Math.abs(best.t - t) <= withinMs ? best : null;
}

/**
 * Pairs the answered trials with the presses they came from. A trial's tap
 * time is on the program's clock (the page clock, or an assessment's
 * timeline), some constant apart from CLOCK_MONOTONIC and off by the error
 * under test, so the pairing takes the shift that lines most taps up with
 * presses, each within 0.4 of the presses' spacing. Answers { rows, lost,
 * unexpected }: rows { press, heard, truth, recorded, diff, trial }, truth =
 * press moment minus the heard onset of its beat and diff = recorded minus
 * true error (ms); lost presses found no trial, unexpected trials no press.
 */
export function pairTaps(trials, run, { periodMs }) {
  const taps = trials.filter((t) => t.inputSource !== 'none').sort((a, b) => a.tapAtMs - b.tapAtMs);
  const presses = [...run.presses].sort((a, b) => a.at - b.at);
  const spacing = Math.min(...presses.slice(1).map((p, i) => p.at - presses[i].at));
  const within = 0.4 * (Number.isFinite(spacing) ? spacing : periodMs);
  const lineUp = (shift) => {
    const used = new Set();
    const pairs = [];
    for (const tap of taps) {
      let best = -1;
      presses.forEach((press, i) => {
        const off = Math.abs(tap.tapAtMs - shift - press.at);
        if (!used.has(i) && off <= within && (best < 0 || off < Math.abs(tap.tapAtMs - shift - presses[best].at))) best = i;
      });
      if (best >= 0) {
        used.add(best);
        pairs.push([tap, presses[best]]);
      }
    }
    const spread = pairs.reduce((sum, [tap, press]) => sum + Math.abs(tap.tapAtMs - shift - press.at), 0);
    return { pairs, spread };
  };
  let best = { pairs: [], spread: 0 };
  for (const tap of taps) {
    for (const press of presses) {
      const tried = lineUp(tap.tapAtMs - press.at);
      if (tried.pairs.length > best.pairs.length || (tried.pairs.length === best.pairs.length && tried.spread < best.spread)) best = tried;
    }
  }
  const rows = best.pairs.map(([trial, press]) => {
    // its beat is the one the rig aimed at, not a sound a tap or a streak made nearer the press
    const aimedAt = Number.isFinite(press.target) && Number.isFinite(press.offsetMs) ? press.target - press.offsetMs : press.at;
    const heard = nearestOnset(run.onsets, aimedAt, periodMs / 2);
    const truth = heard ? press.at - heard.t : NaN;
    return { press, heard, truth, recorded: trial.timingErrorMs, diff: trial.timingErrorMs - truth, trial };
  }).sort((a, b) => a.press.at - b.press.at);
  const paired = new Set(best.pairs.map(([, press]) => press));
  const answered = new Set(best.pairs.map(([trial]) => trial));
  return { rows, lost: presses.filter((p) => !paired.has(p)), unexpected: taps.filter((t) => !answered.has(t)) };
}

/** The q-quantile (nearest rank) of `values`. */
export function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}

/** Size figures of `values` (ms): p50, p99 and max of their magnitudes, and the signed median. */
export function figures(values) {
  const sizes = values.map(Math.abs);
  return { n: values.length, p50: quantile(sizes, 0.5), p99: quantile(sizes, 0.99), max: Math.max(...sizes), median: quantile(values, 0.5) };
}

export const formatFigures = (f, unit = 'ms') => (f.n === 0 ? 'none'
  : `n ${f.n}, |·| p50 ${f.p50.toFixed(2)} ${unit}, p99 ${f.p99.toFixed(2)} ${unit}, max ${f.max.toFixed(2)} ${unit}, median ${f.median.toFixed(2)} ${unit}`);
