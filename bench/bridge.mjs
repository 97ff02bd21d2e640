// The bridge between the page and the host, measured in the real program:
// - round trip of a trivial command (1,000 sequential `audio_clock_now`),
//   timed on the host's clock: each call starts when the page has the
//   previous answer, so the gap between two host stamps is one full round
//   trip (performance.now() in WebKitGTK has 1 ms resolution, too coarse);
// - throughput of 1,000 events host -> page (one `automation_emit` that
//   emits them back to back), from the command's start to the last arrival.
// Baselines, measured in the same page: for the round trip, fetching a small
// embedded file over the app scheme (the page's other way to the host); for
// the events, the same payloads delivered through a MessageChannel.
// usage (under a display): TEMPOVIA_BINARY=build/tempovia node bench/bridge.mjs [calls] [runs]
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';

const calls = Number(process.argv[2] ?? 1000);
const runs = Number(process.argv[3] ?? 3);

const ROUND_TRIPS = `
  const [n] = args;
  const host = window.__HOST__;
  for (let i = 0; i < 100; i += 1) await host.invoke('audio_clock_now'); // warm up
  const stamps = [];
  const pageStart = performance.now();
  for (let i = 0; i <= n; i += 1) stamps.push(await host.invoke('audio_clock_now'));
  const pageMs = performance.now() - pageStart;
  const gaps = [];
  for (let i = 1; i < stamps.length; i += 1) gaps.push(stamps[i] - stamps[i - 1]);

  const hop = () => fetch('/favicon.svg', { cache: 'no-store' }).then((r) => r.arrayBuffer());
  for (let i = 0; i < 100; i += 1) await hop();
  const baseStart = performance.now();
  for (let i = 0; i < n; i += 1) await hop();
  const baselineMs = performance.now() - baseStart;
  return { gaps, pageMs, baselineMs };`;

const EVENTS = `
  const [n] = args;
  const host = window.__HOST__;
  const payload = { peakUs: 123456789, detectedUs: 123457000, latencyMs: 12.5, source: 'clap' };
  let got = 0;
  let arrived;
  const all = new Promise((ok) => { arrived = ok; });
  const unlisten = await host.listen('bench-event', () => { got += 1; if (got === n) arrived(); });
  await host.invoke('automation_emit', { event: 'bench-event', payload, repeat: 10 }); // warm up
  while (got < 10) await new Promise((ok) => setTimeout(ok, 1));
  got = 0;
  const t0 = await host.invoke('audio_clock_now');
  await host.invoke('automation_emit', { event: 'bench-event', payload, repeat: n });
  await all;
  const t1 = await host.invoke('audio_clock_now');
  unlisten();

  const { port1, port2 } = new MessageChannel();
  let seen = 0;
  let done;
  const delivered = new Promise((ok) => { done = ok; });
  port2.onmessage = () => { seen += 1; if (seen === n) done(); };
  const baseStart = performance.now();
  for (let i = 0; i < n; i += 1) port1.postMessage({ event: 'bench-event', payload });
  await delivered;
  const baselineMs = performance.now() - baseStart;
  port1.close();
  return { hostMs: t1 - t0, baselineMs, got };`;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function once(driverUrl) {
  const app = await openApp(driverUrl);
  try {
    const trips = await inPage(app, ROUND_TRIPS, calls);
    if (!trips.ok) throw new Error(trips.error);
    const events = await inPage(app, EVENTS, calls);
    if (!events.ok) throw new Error(events.error);
    if (events.value.got !== calls) throw new Error(`${events.value.got} of ${calls} events arrived`);
    const gaps = [...trips.value.gaps].sort((a, b) => a - b);
    return {
      medianMs: quantile(gaps, 0.5),
      p99Ms: quantile(gaps, 0.99),
      pageMeanMs: trips.value.pageMs / calls,
      baselineRoundTripMs: trips.value.baselineMs / calls,
      eventsMs: events.value.hostMs,
      baselineEventsMs: events.value.baselineMs,
    };
  } finally {
    await closeApp(app);
  }
}

const profile = await makeProfile();
const driver = await startDriver(profile);
const samples = [];
try {
  for (let i = 0; i < runs; i += 1) samples.push(await once(driver.url));
} finally {
  await driver.stop();
  await profile.remove();
}

const pick = (key) => median(samples.map((s) => s[key]));
const r = Object.fromEntries(Object.keys(samples[0]).map((k) => [k, pick(k)]));
const ms = (v) => `${v.toFixed(3)} ms`;
console.log(`round trip, ${calls} sequential calls (median of ${runs} runs):`);
console.log(`  bridge   median ${ms(r.medianMs)}   p99 ${ms(r.p99Ms)}   page-clock mean ${ms(r.pageMeanMs)}`);
console.log(`  baseline fetch of an embedded file, mean ${ms(r.baselineRoundTripMs)}`);
console.log(`  ratio    ${(r.pageMeanMs / r.baselineRoundTripMs).toFixed(1)}x (means)`);
console.log(`events host -> page, ${calls} events:`);
console.log(`  bridge   ${ms(r.eventsMs)} (${((calls / r.eventsMs) * 1000).toFixed(0)} events/s)`);
console.log(`  baseline MessageChannel ${ms(r.baselineEventsMs)}`);
console.log(`  ratio    ${(r.eventsMs / r.baselineEventsMs).toFixed(1)}x`);
