// Wrist taps in the real window are timed by the host's stamp: the page's
// estimate of the host clock, refreshed over the real bridge, settles on the
// value thousands of round trips pin down, and a stamped `motion-tap` that
// the host delivers 20 ms late is still timed at the host's reading. The
// estimate and tap rule run from web/engine/testing/wristClockProbe.ts.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { inPage } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { bundleScript } from '../lib/harness.js';

const suite = useDesktopSuite();
let probe;
before(() => {
  probe = bundleScript('engine/testing/wristClockProbe.ts');
});

async function run(body, ...args) {
  const result = await inPage(suite.app, `if (!window.__wristClockProbe) { ${probe} }\n${body}`, ...args);
  assert.equal(result.ok, true, result.error);
  return result.value;
}

test('the host clock command answers the clock wrist taps are stamped with', async () => {
  const value = await run(`
    const { command } = window.__wristClockProbe;
    const a = await window.__HOST__.invoke(command);
    const b = await window.__HOST__.invoke(command);
    return { a, b, now: performance.now() };`);
  assert.equal(typeof value.a, 'number');
  assert.ok(value.b >= value.a, JSON.stringify(value));
  // A monotonic clock, not the wall clock the audio clock command reads.
  assert.ok(Math.abs(value.a - Date.now()) > 1e9, JSON.stringify(value));
});

test('the estimate from a few refreshes agrees with one from many round trips', async () => {
  const value = await run(`
    const { makeSync, HostClockOffset, command } = window.__wristClockProbe;
    const sync = makeSync();
    for (let i = 0; i < 3; i += 1) await sync.refresh();
    const reference = new HostClockOffset();
    let spread = 0;
    for (let i = 0; i < 64 * 8; i += 1) {
      const sentAt = performance.now();
      const hostMs = await window.__HOST__.invoke(command);
      reference.add({ sentAt, hostMs, answeredAt: performance.now() });
      if (i % 64 === 63) {
        spread = Math.max(spread, Math.abs(reference.offset() - sync.estimate.offset()));
      }
    }
    return { estimate: sync.estimate.offset(), reference: reference.offset(), spread };`);
  assert.equal(typeof value.estimate, 'number', JSON.stringify(value));
  assert.ok(value.spread < 1, JSON.stringify(value));
});

test('a stamped tap delivered 20 ms late is timed at the host reading', async () => {
  const value = await run(`
    const { makeSync, command } = window.__wristClockProbe;
    const sync = makeSync();
    for (let i = 0; i < 3; i += 1) await sync.refresh();
    const host = window.__HOST__;
    const taps = [];
    const unlisten = await host.listen('motion-tap', ({ payload }) => {
      taps.push({ time: sync.tapTime(payload), arrival: performance.now() });
    });
    const readFrom = performance.now();
    const hostTimeMs = await host.invoke(command);
    const readTo = performance.now();
    const held = readTo + 20;
    while (performance.now() < held) { /* the page is busy */ }
    await host.invoke('automation_emit', {
      event: 'motion-tap',
      payload: { peakUs: 1, detectedUs: 2, latencyMs: 0.5, source: 'motion', hostTimeMs },
    });
    while (taps.length === 0) await new Promise((ok) => setTimeout(ok, 5));
    unlisten();
    return { readFrom, readTo, ...taps[0] };`);
  assert.ok(value.arrival - value.readTo >= 20, JSON.stringify(value));
  // The reading fell between the two page readings, less the 0.5 ms latency;
  // the page clock reads whole milliseconds, so allow one either side.
  assert.ok(value.time >= value.readFrom - 0.5 - 1, JSON.stringify(value));
  assert.ok(value.time <= value.readTo - 0.5 + 1, JSON.stringify(value));
});
