// Runs the desktop test files on several Xvfb servers at once, each file in a
// D-Bus session of its own. Every server is its own display, so key focus and
// XTest presses of one program never reach another. Files that judge timing
// against the X server or the clock run first, alone on a quiet machine; files
// that share a fixed resource run one after the other as one job.
//
//   node runDesktop.js [file ...]      (default: every desktop/*.test.js)
//   TEMPOVIA_DESKTOP_WORKERS=N         how many displays (default: half the cores, at most 3)
import { spawn } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { mkdtemp, open, readFile, rm } from 'node:fs/promises';
import { availableParallelism, tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = resolve(fileURLToPath(new URL('.', import.meta.url)));
const DIR = join(HERE, 'desktop');

// Timing judged in milliseconds against the X server or the clock: load from
// other programs would move it.
const ALONE = ['tapTruth.test.js', 'wrist-clock.test.js'];
// The update build's folder and the compiled-in service port are shared.
const TOGETHER = [['update.test.js', 'upload.test.js']];
// The longest files start first, so the displays finish close together.
const LONG_FIRST = ['roundMemory.test.js', 'rounds.test.js', 'update.test.js', 'assessmentFromLogs.test.js'];

// Several times the longest file takes on a loaded machine.
const JOB_LIMIT_MS = 30 * 60_000;

const REPORTERS = [
  '--test-reporter=tap', '--test-reporter-destination=stdout',
  '--test-reporter=./lib/failureRecap.js', '--test-reporter-destination=stdout',
];

function requestedFiles() {
  const named = process.argv.slice(2).map((file) => basename(file));
  const all = readdirSync(DIR).filter((file) => file.endsWith('.test.js')).sort();
  for (const file of [...named, ...ALONE, ...TOGETHER.flat(), ...LONG_FIRST]) {
    if (!all.includes(file)) throw new Error(`no desktop test file ${file}`);
  }
  return named.length > 0 ? named : all;
}

/** The files as jobs: the ones to run alone, then the rest, longest first. */
function plan(files) {
  const alone = files.filter((file) => ALONE.includes(file)).map((file) => [file]);
  const rest = files.filter((file) => !ALONE.includes(file));
  const jobs = [];
  const placed = new Set();
  for (const file of [...LONG_FIRST.filter((f) => rest.includes(f)), ...rest]) {
    if (placed.has(file)) continue;
    const group = TOGETHER.find((g) => g.includes(file))?.filter((f) => rest.includes(f)) ?? [file];
    group.forEach((f) => placed.add(f));
    jobs.push(group);
  }
  return { alone, jobs };
}

/** An Xvfb server on a display it picks itself; `stop()` ends it. */
function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1920x1080x24'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  return new Promise((ok, fail) => {
    let number = '';
    server.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (!number.includes('\n')) return;
      ok({
        display: `:${number.trim()}`,
        stop: () => { if (server.exitCode === null) server.kill('SIGTERM'); },
      });
    });
    server.once('error', fail);
    server.once('exit', (code) => fail(new Error(`Xvfb exited with ${code} before naming a display:\n${log}`)));
  });
}

const running = new Set();

/**
 * Runs one job's files with node's test runner on `display`; resolves with its
 * output and counts. The output goes to a file, not a pipe: a service the
 * D-Bus session started (the document portal) outlives the job and would hold
 * a pipe open for good. What is left of the job's session is ended after it.
 */
async function runJob(files, display) {
  const started = Date.now();
  const scratch = await mkdtemp(join(tmpdir(), 'tempovia-desktop-job-'));
  const log = await open(join(scratch, 'output'), 'w+');
  const child = spawn('dbus-run-session', ['--', process.execPath, '--test', '--test-concurrency=1', ...REPORTERS,
    ...files.map((file) => join('desktop', file))], {
    cwd: HERE,
    env: { ...process.env, DISPLAY: display },
    stdio: ['ignore', log.fd, log.fd],
    detached: true,
  });
  running.add(child);
  // a file that hangs fails on its own instead of holding every later file back
  let stopped = false;
  const limit = setTimeout(() => { stopped = true; endGroup(child); }, JOB_LIMIT_MS);
  const [code, signal] = await new Promise((ok) => {
    child.once('error', () => ok([null, 'spawn failed']));
    child.once('exit', (...end) => ok(end));
  });
  clearTimeout(limit);
  running.delete(child);
  endGroup(child);
  let output = await readFile(join(scratch, 'output'), 'utf8');
  if (stopped) output += `\n# stopped: still running after ${JOB_LIMIT_MS / 60_000} minutes\n`;
  await log.close();
  await rm(scratch, { recursive: true, force: true });
  const count = (what) => Number(output.match(new RegExp(`^# ${what} (\\d+)$`, 'm'))?.[1] ?? 0);
  return {
    files, display, output, code: code ?? signal, seconds: (Date.now() - started) / 1000,
    passed: count('pass'), failed: count('fail'),
  };
}

function endGroup(child) {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // nothing left
  }
}

function report(result) {
  const status = result.code === 0 ? 'passed' : `FAILED (${result.code})`;
  process.stdout.write(`\n## ${result.files.join(', ')} on ${result.display}: ${status} in ${result.seconds.toFixed(0)} s\n`);
  process.stdout.write(result.output.endsWith('\n') ? result.output : `${result.output}\n`);
}

async function main() {
  const { alone, jobs } = plan(requestedFiles());
  const wanted = Number(process.env.TEMPOVIA_DESKTOP_WORKERS) || Math.min(3, Math.max(1, Math.floor(availableParallelism() / 2)));
  const displays = [];
  const stopAll = () => {
    running.forEach(endGroup);
    displays.forEach((d) => d.stop());
  };
  for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => { stopAll(); process.exit(1); });

  const started = Date.now();
  const results = [];
  try {
    for (let i = 0; i < Math.max(1, Math.min(wanted, jobs.length)); i += 1) displays.push(await startDisplay());
    for (const job of alone) {
      const result = await runJob(job, displays[0].display);
      report(result);
      results.push(result);
    }
    const queue = [...jobs];
    await Promise.all(displays.map(async ({ display }) => {
      while (queue.length > 0) {
        const result = await runJob(queue.shift(), display);
        report(result);
        results.push(result);
      }
    }));
  } finally {
    stopAll();
  }

  const failed = results.filter((r) => r.code !== 0);
  const sum = (key) => results.reduce((total, r) => total + r[key], 0);
  process.stdout.write(`\n# desktop: ${results.length} jobs on ${displays.length} displays in ${((Date.now() - started) / 1000).toFixed(0)} s\n`);
  process.stdout.write(`# pass ${sum('passed')}\n# fail ${sum('failed')}\n`);
  for (const r of failed) {
    process.stdout.write(`# failed: ${r.files.join(', ')} (exit ${r.code})\n`);
    const recap = r.output.indexOf('# failed tests');
    if (recap >= 0) process.stdout.write(`${r.output.slice(recap)}\n`);
  }
  process.exitCode = failed.length > 0 ? 1 : 0;
}

await main();
