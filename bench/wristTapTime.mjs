// Wrist path in the real program, from the host's reading of a tap to the
// page's tap time. Taps carry a reading of the host clock (`hostTimeMs`, the
// clock the USB reader and the Bluetooth backend stamp with) and reach the
// page as real `motion-tap` events, each held back 0-40 ms before the host
// emits it, while the page is loaded by a 50 ms busy loop every 500 ms. The
// page times each tap with the wrist inputs' rule and a host-clock estimate
// refreshed as they refresh it (web/engine/testing/wristClockProbe.ts).
//
// Truth: every tap's host reading is bounded by page readings before and
// after it; over the whole run these bounds pin the host-to-page offset down
// far below the page clock's 1 ms resolution (reported as its width). Error =
// recorded tap time - the reading on the page clock by that offset. Baseline
// in the same run: the old rule, the tap's arrival on the page. Goal: |error|
// within 1 ms at p99, whatever the delivery delay.
//
// The host half (line written to the port -> `hostTimeMs`) is measured by
// bench/motion_tap_latency.cpp (stamp_after_write_*).
//
// usage (under a display): TEMPOVIA_BINARY=build/tempovia node bench/wristTapTime.mjs [seconds]
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';
import { bundleScript } from '../e2e/lib/harness.js';

const seconds = Number(process.argv[2] ?? 60);

const RUN = `
  const [seconds] = args;
  const { makeSync, command } = window.__wristClockProbe;
  const host = window.__HOST__;
  const sync = makeSync();
  const release = sync.hold();
  const busy = setInterval(() => {
    const until = performance.now() + 50;
    while (performance.now() < until) { /* load */ }
  }, 500);
  const readings = [];
  const taps = [];
  const unlisten = await host.listen('motion-tap', ({ payload }) => {
    taps.push({ hostTimeMs: payload.hostTimeMs, time: sync.tapTime(payload), arrival: performance.now() });
  });
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const end = performance.now() + seconds * 1000;
  let sent = 0;
  while (performance.now() < end) {
    const sentAt = performance.now();
    const hostTimeMs = await host.invoke(command);
    readings.push({ sentAt, hostMs: hostTimeMs, answeredAt: performance.now() });
    sent += 1;
    const payload = { peakUs: sent, detectedUs: sent, latencyMs: 0, source: 'motion', hostTimeMs };
    setTimeout(() => host.invoke('automation_emit', { event: 'motion-tap', payload }), Math.random() * 40);
    // More readings for the reference only, at phases the timers do not pick.
    for (let i = 0; i < 4; i += 1) {
      const from = performance.now();
      const hostMs = await host.invoke(command);
      readings.push({ sentAt: from, hostMs, answeredAt: performance.now() });
    }
    await pause(20 + Math.random() * 60);
  }
  const deadline = performance.now() + 10000;
  while (taps.length < sent && performance.now() < deadline) await pause(10);
  release();
  clearInterval(busy);
  unlisten();
  return { readings, taps, sent };`;

/** The offset interval all readings allow, on a page clock of whole ms when every reading is whole. */
function referenceOffset(readings) {
  const isWhole = (t) => Math.abs(t - Math.round(t)) < 1e-6;
  const whole = readings.every((r) => isWhole(r.sentAt) && isWhole(r.answeredAt));
  const resolution = whole ? 1 : 0;
  let low = -Infinity;
  let high = Infinity;
  for (const r of readings) {
    low = Math.max(low, r.hostMs - r.answeredAt - resolution);
    high = Math.min(high, r.hostMs - r.sentAt);
  }
  if (low > high) throw new Error(`the readings contradict each other (${low} > ${high})`);
  return { offset: (low + high) / 2, width: high - low, resolution };
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
function summary(values) {
  const abs = values.map(Math.abs).sort((a, b) => a - b);
  return { p50: quantile(abs, 0.5), p99: quantile(abs, 0.99), max: abs[abs.length - 1] };
}

const probe = bundleScript('engine/testing/wristClockProbe.ts');
const profile = await makeProfile();
const driver = await startDriver(profile);
let result;
try {
  const app = await openApp(driver.url);
  try {
    await app.manage().setTimeouts({ script: (seconds + 60) * 1000 });
    result = await inPage(app, `${probe}\n${RUN}`, seconds);
  } finally {
    await closeApp(app);
  }
} finally {
  await driver.stop();
  await profile.remove();
}
if (!result.ok) throw new Error(result.error);

const { readings, taps, sent } = result.value;
if (process.env.WRIST_BENCH_DUMP) (await import('node:fs')).writeFileSync(process.env.WRIST_BENCH_DUMP, JSON.stringify(result.value));
const ref = referenceOffset(readings);
const truth = (t) => t.hostTimeMs - ref.offset;
const recorded = summary(taps.map((t) => t.time - truth(t)));
const arrival = summary(taps.map((t) => t.arrival - truth(t)));
const ms = (v) => `${v.toFixed(3)} ms`;
console.log(`wrist taps, host reading -> page tap time: ${taps.length} of ${sent} taps in ${seconds} s`);
console.log(`  reference offset pinned to ${ms(ref.width)} (page clock resolution ${ref.resolution} ms)`);
console.log(`  host stamp  |error| p50 ${ms(recorded.p50)}   p99 ${ms(recorded.p99)}   max ${ms(recorded.max)}`);
console.log(`  baseline arrival time   p50 ${ms(arrival.p50)}   p99 ${ms(arrival.p99)}   max ${ms(arrival.max)}`);
console.log(`  goal p99 <= 1 ms: ${recorded.p99 <= 1 ? 'met' : 'NOT met'}`);
