// The page's bridge to the host: commands, events, refused plugin calls and
// the replaced alert and confirm.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';

const suite = useDesktopSuite();

test('the bridge answers a host command with its JSON value', async () => {
  const result = await inPage(suite.app, `return await window.__HOST__.invoke('audio_clock_now');`);
  assert.equal(result.ok, true, result.error);
  assert.equal(typeof result.value, 'number');
  assert.ok(Math.abs(result.value - Date.now()) < 60_000);
});

test('raw bytes and headers cross the bridge both ways unchanged', async () => {
  const result = await inPage(
    suite.app,
    `const host = window.__HOST__;
     const sizes = [0, 1, 2, 3, 100000];
     const back = [];
     for (const n of sizes) {
       const data = new Uint8Array(n).map((_, i) => (i * 131 + 7) & 255);
       const answer = await host.invoke('automation_echo', data, { headers: { path: '/tmp/x.png' } });
       const bytes = new Uint8Array(answer);
       back.push(answer instanceof ArrayBuffer && bytes.length === n && bytes.every((b, i) => b === data[i]));
     }
     const json = await host.invoke('automation_echo', { a: [1, 0.1, null, 'é'] }, { headers: { path: '/p' } });
     return { back, json };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(result.value.back, [true, true, true, true, true]);
  assert.deepEqual(result.value.json, { args: { a: [1, 0.1, null, 'é'] }, headers: { path: '/p' } });
});

test('failures reject with the error text itself', async () => {
  const cases = [
    { name: 'no_such_command', error: 'command no_such_command not found' },
    { name: 'plugin:dialog|confirm', error: 'Command plugin:dialog|confirm not allowed by ACL' },
    { name: 'automation_emit', args: {}, error: 'command automation_emit missing required key event' },
  ];
  for (const c of cases) {
    const result = await inPage(
      suite.app,
      `try { await window.__HOST__.invoke(args[0], args[1]); return 'resolved'; }
       catch (e) { return { type: typeof e, text: e }; }`,
      c.name,
      c.args ?? {},
    );
    assert.equal(result.ok, true, result.error);
    assert.deepEqual(result.value, { type: 'string', text: c.error }, c.name);
  }
});

test('hostile arguments are answered with an error and the program goes on answering', async () => {
  const result = await inPage(
    suite.app,
    `const host = window.__HOST__;
     let deep = [];
     for (let i = 0; i < 30000; i += 1) deep = [deep];
     const outcome = async (call) => {
       try { await call(); return 'resolved'; } catch (e) { return typeof e === 'string' ? e : 'not a string'; }
     };
     const answers = [
       await outcome(() => host.invoke('save_neck_raw_session', { accountId: 'a', sessionId: 's', samples: deep })),
       await outcome(() => host.invoke('restore_neck_raw_sessions', { sessions: { a: { s: deep } } })),
       await outcome(() => host.invoke('plugin:store|set', { rid: 1, key: 'k', value: deep })),
     ];
     // Text the page's own invoke could never send: unclosed nesting, straight to the handler.
     const raw = await window.webkit.messageHandlers.tempovia.postMessage('{"cmd":"audio_clock_now","args":' + '['.repeat(100000));
     answers.push(JSON.parse(raw).error);
     const clock = await host.invoke('audio_clock_now');
     const saved = await host.invoke('read_neck_raw_sessions', { accountIds: ['a'] });
     return { answers, clock, saved };`,
  );
  assert.equal(result.ok, true, result.error);
  for (const answer of result.value.answers) {
    assert.match(answer, /nested deeper than 256 levels|malformed bridge request/);
  }
  assert.equal(typeof result.value.clock, 'number');
  assert.deepEqual(result.value.saved, { a: {} });
});

test('events reach their listeners in the order they were emitted, until unlistened', async () => {
  const result = await inPage(
    suite.app,
    `const host = window.__HOST__;
     const got = [];
     const unlisten = await host.listen('test-event', (e) => got.push(e));
     const other = await host.listen('other-event', (e) => got.push(e));
     for (let n = 1; n <= 5; n += 1) {
       await host.invoke('automation_emit', { event: n === 3 ? 'other-event' : 'test-event', payload: { n, text: '"</script>\\u2028' } });
     }
     await new Promise((ok) => setTimeout(ok, 200));
     unlisten();
     other();
     await host.invoke('automation_emit', { event: 'test-event', payload: { n: 6 } });
     await new Promise((ok) => setTimeout(ok, 200));
     return got;`,
  );
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(
    result.value.map((e) => [e.event, e.payload.n]),
    [['test-event', 1], ['test-event', 2], ['other-event', 3], ['test-event', 4], ['test-event', 5]],
  );
  assert.equal(result.value[0].payload.text, '"</script>\u2028');
});

test('channel messages arrive in order and before the answer of the command that got the channel', async () => {
  const result = await inPage(
    suite.app,
    `const channel = new window.__HOST__.Channel();
     const got = [];
     channel.onmessage = (m) => got.push(m);
     await window.__HOST__.invoke('automation_channel', { channel, messages: [{ n: 1 }, { n: 2 }, 'three'] });
     return got;`,
  );
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(result.value, [{ n: 1 }, { n: 2 }, 'three']);
});

test('a Channel serialises to its id and is frozen into the bridge object', async () => {
  const result = await inPage(
    suite.app,
    `const a = new window.__HOST__.Channel();
     const b = new window.__HOST__.Channel();
     return { a: JSON.stringify({ on: a }), next: b.id - a.id, frozen: Object.isFrozen(window.__HOST__) };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.match(result.value.a, /^\{"on":"__CHANNEL__:\d+"\}$/);
  assert.equal(result.value.next, 1);
  assert.equal(result.value.frozen, true);
});

test('alert and confirm show nothing and confirm answers no', async () => {
  const result = await inPage(
    suite.app,
    `const answer = window.confirm('Delete everything?');
     window.alert('hello');
     return { answer };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.equal(result.value.answer, false);
  // A native dialog would block the page; the next script still runs.
  assert.equal(await suite.app.executeScript('return 1 + 1;'), 2);
});

test('an event emitted many times back to back arrives every time', async () => {
  const result = await inPage(
    suite.app,
    `const host = window.__HOST__;
     let got = 0;
     let all;
     const arrived = new Promise((ok) => { all = ok; });
     const unlisten = await host.listen('burst-event', () => { got += 1; if (got === 500) all(); });
     await host.invoke('automation_emit', { event: 'burst-event', payload: { n: 1 }, repeat: 500 });
     await arrived;
     unlisten();
     return got;`,
  );
  assert.equal(result.ok, true, result.error);
  assert.equal(result.value, 500);
});
