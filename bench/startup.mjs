// Cold start to first paint, peak resident memory (the program and every web
// process it starts) and executable size, for the program and for a minimal
// WebKitGTK page measured in the same run.
// usage (under a display): node bench/startup.mjs [build-dir] [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 5);

function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // gone
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i += 1) {
    for (const [child, parent] of parents) if (parent === out[i]) out.push(child);
  }
  return out;
}

// Sum over processes of one field (kB) of /proc/<pid>/<file>.
function sumKb(pids, file, field) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/${file}`, 'utf8'));
      if (match) total += Number(match[1]);
    } catch {
      // gone
    }
  }
  return total;
}

async function once(binary) {
  const home = mkdtempSync(join(tmpdir(), 'tempovia-bench-'));
  const env = { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config') };
  const started = process.hrtime.bigint();
  const child = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const paintMs = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`${binary}: no first paint within 20 s`)), 20_000);
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('first-paint')) {
        clearTimeout(timer);
        ok(Number(process.hrtime.bigint() - started) / 1e6);
      }
    });
    child.on('exit', (code) => fail(new Error(`${binary} exited with ${code}`)));
  });
  await new Promise((ok) => setTimeout(ok, 1000)); // let start-up settle
  const pids = descendants(child.pid);
  if (process.env.BENCH_VERBOSE) {
    for (const pid of pids) {
      console.error(pid, readFileSync(`/proc/${pid}/comm`, 'utf8').trim(), sumKb([pid], 'status', 'VmHWM'),
        sumKb([pid], 'smaps_rollup', 'Pss'));
    }
  }
  // Peak resident set of each process (shared libraries count in each) and
  // the proportional share after start-up (shared pages split between them).
  const rssMb = sumKb(pids, 'status', 'VmHWM') / 1024;
  const pssMb = sumKb(pids, 'smaps_rollup', 'Pss') / 1024;
  child.kill('SIGTERM');
  await new Promise((ok) => { child.once('exit', ok); setTimeout(ok, 3000); });
  // A web process left behind may still be writing its caches.
  for (const pid of pids.slice(1)) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  }
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  return { paintMs, rssMb, pssMb };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const targets = {
  tempovia: join(build, 'bench', 'tempovia_bench_app'),
  baseline: join(build, 'bench', 'tempovia_bench_baseline'),
};
// The two programs take turns, so a change in the machine's load during the
// run weighs on both alike.
for (const binary of Object.values(targets)) await once(binary); // warm the disk cache: "cold" is a fresh process, not a cold disk
const samples = Object.fromEntries(Object.keys(targets).map((name) => [name, []]));
const loadBefore = loadavg()[0];
for (let i = 0; i < runs; i += 1) {
  for (const [name, binary] of Object.entries(targets)) samples[name].push(await once(binary));
}
const results = {};
for (const [name, list] of Object.entries(samples)) {
  results[name] = {
    firstPaintMs: median(list.map((s) => s.paintMs)),
    peakRssMb: median(list.map((s) => s.rssMb)),
    pssMb: median(list.map((s) => s.pssMb)),
  };
}
results.tempovia.executableMb = statSync(join(build, 'tempovia')).size / 1e6;
results.baseline.executableMb = statSync(targets.baseline).size / 1e6;
for (const [name, r] of Object.entries(results)) {
  console.log(`${name.padEnd(9)} first paint ${r.firstPaintMs.toFixed(0).padStart(5)} ms   peak RSS ${r.peakRssMb
    .toFixed(1).padStart(6)} MB   PSS ${r.pssMb.toFixed(1).padStart(6)} MB   executable ${r.executableMb.toFixed(1)} MB`);
}
console.log(`ratio     first paint ${(results.tempovia.firstPaintMs / results.baseline.firstPaintMs).toFixed(2)}x   ` +
  `peak RSS ${(results.tempovia.peakRssMb / results.baseline.peakRssMb).toFixed(2)}x   ` +
  `PSS ${(results.tempovia.pssMb / results.baseline.pssMb).toFixed(2)}x`);
console.log(`runs      first paint ms, program / baseline: ${samples.tempovia
  .map((s, i) => `${s.paintMs.toFixed(0)}/${samples.baseline[i].paintMs.toFixed(0)}`).join(' ')}`);
console.log(`load      ${loadBefore.toFixed(2)} before, ${loadavg()[0].toFixed(2)} after (1-minute average)`);
