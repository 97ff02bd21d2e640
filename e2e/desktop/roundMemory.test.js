// Round after round in one program run, as a training centre plays them: every
// 3-D game and a 2-D game, home to home, several times over. Each round closes
// its sound and takes its canvas out of the page; the 3-D rounds draw with the
// page's few kept WebGL contexts instead of making one each, and the web
// process's resident memory levels off instead of growing with every round.
// A kept context would keep any texture or buffer a round forgot to delete, so
// the page's live WebGL objects are counted round after round.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { POLL_MS, signUpWithParticipant } from '../lib/desktopPage.js';
import { flatGame, playRoundHomeToHome, sceneGames, settledResidentMb } from '../lib/roundMemory.js';

const suite = useDesktopSuite();
const games = [...sceneGames, flatGame];
// The first pass loads each game's code, pictures and models once for good,
// and the native heaps take a few rounds of each game more to find their size.
const PASSES = 5;
// A reading after a pass sits anywhere up to about 100 MB above the level,
// wherever the allocator's free pages happen to fall, and never below it: the
// lower of two passes' readings is the level. The native heaps still creep by
// 20–35 MB a pass, so the level of the last two passes may be this much above
// that of passes 2 and 3, 10 MB a round; a round that kept its drawing kept
// about 45 MB, and two passes apart two such games add 180 MB on top.
const LEVEL_MB = 120;
const ROUND_MS = 3 * 60_000;
const SETTLE_MS = 30_000;
// One kept context per set of context options: smoothed or not, clear or solid.
const KEPT_CONTEXTS = 4;
// Mesa draws in software without a render node, or when told to
const renderNodes = () => {
  try {
    return readdirSync('/dev/dri').filter((name) => name.startsWith('renderD'));
  } catch {
    return [];
  }
};
const drawsInSoftware = renderNodes().length === 0
  || !['', '0', 'n', 'no', 'f', 'false'].includes(process.env.LIBGL_ALWAYS_SOFTWARE ?? '');

/**
 * Watches, from the page, every WebGL context and sound context made from now
 * on, and counts the WebGL objects made and not deleted, by kind: a kept
 * context keeps whatever a round forgets to delete for the page's life.
 */
function watchContexts() {
  const watch = { gl: [], audio: [], madeGl: 0, objects: {} };
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    for (const kind of ['Texture', 'Buffer', 'Framebuffer', 'Renderbuffer', 'Program', 'Shader', 'VertexArray']) {
      const make = proto[`create${kind}`];
      const remove = proto[`delete${kind}`];
      if (!make || !remove) continue;
      proto[`create${kind}`] = function made(...args) {
        const object = make.apply(this, args);
        if (object) watch.objects[kind] = (watch.objects[kind] ?? 0) + 1;
        return object;
      };
      proto[`delete${kind}`] = function deleted(object, ...args) {
        if (object) watch.objects[kind] = (watch.objects[kind] ?? 0) - 1;
        return remove.call(this, object, ...args);
      };
    }
  }
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function watched(type, ...rest) {
    const context = getContext.call(this, type, ...rest);
    if (context && /webgl/.test(type) && !watch.gl.includes(context)) {
      watch.gl.push(context);
      watch.madeGl += 1;
    }
    return context;
  };
  const Audio = window.AudioContext;
  window.AudioContext = class extends Audio {
    constructor(...args) {
      super(...args);
      watch.audio.push(this);
    }
  };
  window.__contexts = watch;
}

/**
 * What the rounds left open: WebGL contexts not lost, sound contexts not
 * closed, canvases in the page, the WebGL contexts made since the last look,
 * whether the host says WebGL is drawn in software, and how many live
 * contexts smooth edges (multisampling there multiplies the fragment work).
 * The watch lets go of the ones lost or closed, so that it never keeps them
 * alive itself.
 */
function leftOpen() {
  const watch = window.__contexts;
  watch.gl = watch.gl.filter((gl) => !gl.isContextLost());
  watch.audio = watch.audio.filter((audio) => audio.state !== 'closed');
  const open = { gl: watch.gl.length, audio: watch.audio.length, canvases: document.querySelectorAll('canvas').length, madeGl: watch.madeGl, objects: { ...watch.objects } };
  open.software = window.__SOFTWARE_GL__ === true;
  open.smoothed = watch.gl.filter((gl) => gl.getContextAttributes()?.antialias).length;
  watch.madeGl = 0;
  return open;
}

const afterPass = [];
// The WebGL objects alive after each game's round of the pass before.
const objectsAfter = new Map();

test('a new teacher signs up with a participant', async () => {
  await signUpWithParticipant(suite.app, '小红');
  await suite.app.executeScript(`(${watchContexts})();`);
});

for (let pass = 1; pass <= PASSES; pass += 1) {
  for (const game of games) {
    test(`pass ${pass}, ${game.name}: a round ends with its sound closed, its canvas out, no WebGL context added for good and none of its WebGL objects left`, { timeout: ROUND_MS }, async (t) => {
      await playRoundHomeToHome(suite.app, game);
      const open = await suite.app.executeScript(`return (${leftOpen})();`);
      t.diagnostic(`WebGL objects alive: ${JSON.stringify(open.objects)}`);
      // the first pass makes the kept contexts (a scene whose shadows had to
      // freeze asks for an unsmoothed one the round after); later rounds borrow them
      if (!sceneGames.includes(game) || pass === PASSES) assert.equal(open.madeGl, 0, 'WebGL contexts made');
      // once the kept contexts are made, a round deletes every texture, buffer and program it made
      if (pass === PASSES) assert.deepEqual(open.objects, objectsAfter.get(game.name), 'WebGL objects alive after the round, against the pass before');
      objectsAfter.set(game.name, open.objects);
      // a closing sound context settles a moment after the round
      await suite.app.wait(async () => {
        const now = await suite.app.executeScript(`return (${leftOpen})();`);
        Object.assign(open, { gl: now.gl, audio: now.audio, canvases: now.canvases });
        return now.audio === 0 && now.canvases === 0;
      }, SETTLE_MS, 'never', POLL_MS).catch(() => {});
      assert.deepEqual({ audio: open.audio, canvases: open.canvases }, { audio: 0, canvases: 0 });
      assert.ok(open.gl <= KEPT_CONTEXTS, `WebGL contexts alive: ${open.gl}`);
      assert.equal(open.software, drawsInSoftware, 'the page told whether WebGL is drawn in software');
      if (drawsInSoftware) assert.equal(open.smoothed, 0, 'multisampled WebGL contexts under software drawing');
      if (game === games.at(-1)) afterPass.push(await settledResidentMb(suite.app, suite.driver.pid));
    });
  }
}

// Read once the page's heap has been collected after the pass: the last
// save's and result view's garbage would otherwise decide where a reading falls.
test('the web process levels off once every game has been played', (t) => {
  t.diagnostic(`resident MiB after each pass: ${afterPass.map((mb) => mb.toFixed(0)).join(', ')}`);
  assert.equal(afterPass.length, PASSES);
  const level = (passes) => Math.min(...passes);
  const growth = level(afterPass.slice(-2)) - level(afterPass.slice(1, 3));
  assert.ok(growth <= LEVEL_MB, `the level rose ${growth.toFixed(0)} MiB from passes 2 and 3 to the last two`);
});
