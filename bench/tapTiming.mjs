// Tap timing in the real desktop window under load: a 60 s beat-hit round,
// Space pressed through WebDriver about once a beat, while a 50 ms busy loop
// runs in the page every 500 ms. Each key event's own time stamp is the tap's
// known page time T. The true error of a tap is measured against a reference
// mapping of page time to audio time fitted afterwards over every clock
// reading taken during the round; the recorded error is the one the program
// stored. Reported: recorded minus true error, p50 and p99 of its size (goal:
// p99 <= 1 ms). Baseline in the same run: the error a single clock reading at
// the moment the key event was handled would have given.
// usage (under a display): TEMPOVIA_BINARY=build/tempovia node bench/tapTiming.mjs [seconds]
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { closeApp, inPage, makeProfile, openApp, startDriver } from '../e2e/lib/desktop.js';
import { acceptAgreement, fieldLabelled, submitRegistration, waitForShown } from '../e2e/lib/desktopPage.js';

// selenium-webdriver is installed with the desktop tests, in e2e/.
const { By, Key, until } = createRequire(new URL('../e2e/package.json', import.meta.url))('selenium-webdriver');

const seconds = Number(process.argv[2] ?? 60);
const WAIT_MS = 20_000;

// Runs in the page before the round: watches the round's audio context (the
// first one made from now on), the click onsets it schedules, every key
// event, a clock sampler and the busy loop.
const INSTRUMENT = `
  const bench = { contexts: [], onsets: [], samples: [], keys: [], busy: null, sampler: null };
  window.__bench = bench;
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(options) {
      super(options);
      bench.contexts.push(this);
      const context = this;
      const create = this.createOscillator.bind(this);
      this.createOscillator = () => {
        const osc = create();
        const param = osc.frequency;
        const set = param.setValueAtTime.bind(param);
        param.setValueAtTime = (value, time) => {
          if (context === bench.contexts[0]) bench.onsets.push([value, time]);
          return set(value, time);
        };
        return osc;
      };
    }
  };
  const latency = (c) => (Number.isFinite(c.baseLatency) ? c.baseLatency : 0) + (Number.isFinite(c.outputLatency) ? c.outputLatency : 0);
  const read = () => {
    const c = bench.contexts[0];
    if (c && c.state === 'running') bench.samples.push([performance.now(), c.currentTime - latency(c)]);
  };
  const frame = () => { read(); requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  bench.sampler = setInterval(read, 4);
  window.addEventListener('keydown', (event) => {
    const c = bench.contexts[0];
    if (event.code !== 'Space' || !c) return;
    bench.keys.push([event.timeStamp, performance.now(), c.currentTime - latency(c)]);
  }, true);
  bench.busy = setInterval(() => {
    const end = performance.now() + 50;
    while (performance.now() < end) { /* load */ }
  }, 500);
  return true;`;

const COLLECT = `
  const bench = window.__bench;
  clearInterval(bench.busy);
  clearInterval(bench.sampler);
  return { onsets: bench.onsets, samples: bench.samples, keys: bench.keys };`;

function lineFit(samples) {
  const n = samples.length;
  const x0 = samples[0][0];
  let sx = 0;
  let sy = 0;
  for (const [x, y] of samples) {
    sx += x - x0;
    sy += y * 1000 - x;
  }
  const mx = sx / n;
  const my = sy / n;
  let sxx = 0;
  let sxy = 0;
  for (const [x, y] of samples) {
    sxx += (x - x0 - mx) ** 2;
    sxy += (x - x0 - mx) * (y * 1000 - x - my);
  }
  const drift = sxy / sxx;
  // audio seconds at page time t
  return (t) => (t + my + drift * (t - x0 - mx)) / 1000;
}

/**
 * The reference: a line through every reading of the round, refitted without
 * the readings taken while WebKit's current time stood still (they lie well
 * below the line), until none is left out.
 */
function fit(samples) {
  let kept = samples;
  let line = lineFit(kept);
  for (let pass = 0; pass < 10; pass += 1) {
    const next = samples.filter(([x, y]) => Math.abs(y - line(x)) * 1000 <= 5);
    if (next.length === kept.length) break;
    kept = next;
    line = lineFit(kept);
  }
  return { line, kept: kept.length };
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

function trialsIn(value, found = []) {
  if (Array.isArray(value)) {
    for (const item of value) trialsIn(item, found);
  } else if (value && typeof value === 'object') {
    if (Array.isArray(value.trials)) found.push(...value.trials);
    else for (const item of Object.values(value)) trialsIn(item, found);
  }
  return found;
}

const profile = await makeProfile();
const driver = await startDriver(profile);
const app = await openApp(driver.url);
let result;
try {
  const literal = (text) => `'${text}'`;
  const find = (xpath) => app.wait(until.elementLocated(By.xpath(xpath)), WAIT_MS, `no ${xpath}`);
  const clickButton = async (name) => (await find(`//button[normalize-space()=${literal(name)}]`)).click();

  await acceptAgreement(app);
  await submitRegistration(app, { name: '测时', phone: '13800000009', password: '12345678' });
  await waitForShown(app, 'h1,h2', { text: '建立训练对象' });
  await fieldLabelled(app, '姓名').sendKeys('小明');
  await (await find("//*[@role='radio' and normalize-space()='男']")).click();
  await clickButton('保存并开始训练');
  await waitForShown(app, '*', { text: '让动作跟上节拍' });
  await (await find("//button[contains(normalize-space(), '节拍命中')]")).click();
  await clickButton('自由练习');
  await clickButton('不限时');
  const armed = await inPage(app, INSTRUMENT);
  if (!armed.ok) throw new Error(armed.error);
  await clickButton('开始训练');
  await waitForShown(app, '.rp-sync-stage');

  // count-in and lead-in, then a press about once a beat (54 BPM by default)
  await new Promise((ok) => setTimeout(ok, 6000));
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await app.actions({ async: true }).keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
    await new Promise((ok) => setTimeout(ok, 900 + Math.random() * 400));
  }
  await new Promise((ok) => setTimeout(ok, 1500));
  const collected = await inPage(app, COLLECT);
  if (!collected.ok) throw new Error(collected.error);
  await clickButton('完成训练');
  await waitForShown(app, 'button', { text: '分享卡' });

  // the saved session, as the program stored it in its data file
  const storedTrials = async () => {
    const stored = await inPage(
      app,
      `const host = window.__HOST__;
       const path = 'corvina-data.json';
       const rid = (await host.invoke('plugin:store|get_store', { path })) ?? (await host.invoke('plugin:store|load', { path }));
       return await host.invoke('plugin:store|entries', { rid });`,
    );
    if (!stored.ok) throw new Error(stored.error);
    return trialsIn(stored.value).filter((t) => t.inputSource === 'keyboard');
  };
  const trials = await app.wait(async () => {
    const found = await storedTrials();
    return found.length > 0 ? found : null;
  }, WAIT_MS, 'the round was not saved');
  result = { ...collected.value, trials };
} finally {
  await closeApp(app);
  await driver.stop();
  await profile.remove();
}

const { onsets, samples, keys, trials } = result;
if (process.env.TAP_TIMING_DUMP) writeFileSync(process.env.TAP_TIMING_DUMP, JSON.stringify(result));
const { line: reference, kept } = fit(samples);
const clickFrequency = onsets[0][0];
const beats = onsets.filter(([value]) => value === clickFrequency).map(([, time]) => time);
const nearestBeat = (audio) => beats.reduce((best, t) => (Math.abs(t - audio) < Math.abs(best - audio) ? t : best));

const recorded = [];
const single = [];
const delays = [];
for (const [stamp, handledAt, heard] of keys) {
  const trial = trials.find((t) => Math.abs(t.tapAtMs - stamp) <= 0.5);
  if (!trial) continue;
  const audio = reference(stamp);
  const trueError = (audio - nearestBeat(audio)) * 1000;
  recorded.push(trial.timingErrorMs - trueError);
  const oneReading = heard + (stamp - handledAt) / 1000;
  single.push((oneReading - audio) * 1000);
  delays.push(handledAt - stamp);
}
if (recorded.length === 0) throw new Error(`no keyboard trial matched a key stamp (${keys.length} keys, ${trials.length} trials)`);

const abs = (xs) => xs.map(Math.abs);
const ms = (v) => `${v.toFixed(2)} ms`;
console.log(`tap timing in the desktop window, ${seconds} s round, 50 ms busy loop every 500 ms`);
console.log(`  taps graded ${recorded.length} of ${keys.length} key presses; clock readings ${samples.length}, ${kept} on the reference line`);
console.log(`  key handled after its stamp: p50 ${ms(quantile(delays, 0.5))}, p99 ${ms(quantile(delays, 0.99))}`);
console.log(`  recorded - true error:        p50 ${ms(quantile(abs(recorded), 0.5))}, p99 ${ms(quantile(abs(recorded), 0.99))}, median signed ${ms(quantile(recorded, 0.5))} (stored errors are whole ms)`);
console.log(`  baseline, one clock reading:  p50 ${ms(quantile(abs(single), 0.5))}, p99 ${ms(quantile(abs(single), 0.99))}`);
