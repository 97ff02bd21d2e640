// The desktop window and its security: size, the first screen, secure context,
// the policy that blocks inline scripts, refused navigation, and the
// entry-page fallback.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { APP_ORIGIN, inPage, waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';

const suite = useDesktopSuite();

test('the window opens at 1280 x 800 with the title Tempovia', async () => {
  const size = await suite.app.executeScript('return [window.innerWidth, window.innerHeight];');
  assert.deepEqual(size, [1280, 800]);
  const rect = await suite.app.manage().window().getRect();
  assert.equal(rect.width, 1280);
  assert.equal(rect.height, 800);
  assert.equal(await suite.app.getTitle(), 'Tempovia');
});

test('the window cannot be made smaller than 800 x 520', async () => {
  const before = await suite.app.manage().window().getRect();
  try {
    await suite.app.manage().window().setRect({ width: 400, height: 300 });
    const rect = await suite.app.manage().window().getRect();
    assert.ok(rect.width >= 800 && rect.height >= 520, JSON.stringify(rect));
  } finally {
    await suite.app.manage().window().setRect({ width: before.width, height: before.height });
  }
});

test("the page's own loading line looks like the interface's, and the interface has its fonts", async () => {
  // The same line drawn as the page's first screen and as the interface draws
  // it: the same faces give the same box to the fraction of a pixel.
  const result = await inPage(
    suite.app,
    `const html = document.documentElement;
     window.scrollTo(0, 0);
     const draw = (firstScreen) => {
       html.toggleAttribute('data-first-screen', firstScreen);
       const line = document.createElement('div');
       line.className = 'app-loading';
       if (firstScreen) line.setAttribute('data-placeholder', '');
       line.textContent = '正在载入Velora…';
       document.body.appendChild(line);
       const range = document.createRange();
       range.selectNodeContents(line);
       const { x, y, width, height } = range.getBoundingClientRect();
       const style = getComputedStyle(line);
       line.remove();
       return { box: [x, y, width, height], color: style.color, size: style.fontSize, weight: style.fontWeight };
     };
     const first = draw(true);
     const later = draw(false);
     return { first, later, font: getComputedStyle(html).fontFamily };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(result.value.first, result.value.later);
  assert.ok(result.value.first.box[2] > 0, JSON.stringify(result.value.first));
  // The interface's list: the one the desktop's fonts are named by (see base.css).
  assert.equal(result.value.font, 'system-ui, "Noto Sans CJK SC", "Noto Color Emoji", sans-serif');
});

test('the page is a secure context with crypto.subtle and crypto.randomUUID', async () => {
  const result = await inPage(
    suite.app,
    `const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
     return { secure: window.isSecureContext, uuid: crypto.randomUUID(), first: new Uint8Array(digest)[0],
              origin: location.origin };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.equal(result.value.secure, true);
  assert.match(result.value.uuid, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(result.value.first, 0xba); // SHA-256("abc") starts with ba
});

test('an inline script added to the page does not run, while the embedded scripts do', async () => {
  const result = await inPage(
    suite.app,
    `let violation = null;
     document.addEventListener('securitypolicyviolation', (e) => { violation = e.violatedDirective; });
     const script = document.createElement('script');
     script.textContent = 'window.__inlineRan = true;';
     document.body.appendChild(script);
     await new Promise((ok) => setTimeout(ok, 100));
     return { ran: window.__inlineRan === true, violation, rendered: !!document.querySelector('#root > :not([data-placeholder])') };`,
  );
  assert.equal(result.ok, true, result.error);
  assert.equal(result.value.ran, false);
  assert.match(String(result.value.violation), /^script-src/);
  assert.equal(result.value.rendered, true);
});

test('navigation away from the suite.app and new windows are refused', async () => {
  // Clicks are user gestures, so only the shell's own policy stands in the way.
  await suite.app.executeScript(`
    for (const [id, href, target] of [['away', 'http://127.0.0.1:65534/away', ''],
                                      ['popup', '${APP_ORIGIN}/popup', '_blank']]) {
      const link = document.createElement('a');
      link.id = id; link.href = href; link.target = target; link.textContent = id;
      link.style.cssText = 'position:fixed;top:0;left:0;z-index:99999;display:block;padding:20px;background:#fff';
      document.body.appendChild(link);
    }`);
  await suite.app.findElement(By.id('popup')).click();
  await suite.app.executeScript("document.getElementById('popup').remove();");
  await suite.app.findElement(By.id('away')).click();
  await suite.app.executeScript("window.location.assign('http://127.0.0.1:65534/assigned');");
  await new Promise((ok) => setTimeout(ok, 500));
  assert.equal((await suite.app.getAllWindowHandles()).length, 1);
  assert.ok((await suite.app.getCurrentUrl()).startsWith(`${APP_ORIGIN}/`));
  assert.ok(await suite.app.executeScript("return !!document.getElementById('away');"), 'the page stayed');
});

test('an unknown path is answered with the entry page', async () => {
  await suite.app.get(`${APP_ORIGIN}/sports-scene-preview?x=1`);
  await waitForApp(suite.app);
  const path = await suite.app.executeScript('return location.pathname;');
  assert.equal(path, '/sports-scene-preview');
  assert.equal(await suite.app.getTitle(), 'Tempovia');
});

test('the zoom follows the window after the page was loaded again', { timeout: 120_000 }, async () => {
  // from the entry page, whatever path the test before left open
  await suite.app.get(`${APP_ORIGIN}/`);
  await waitForApp(suite.app);
  const win = suite.app.manage().window();
  const before = await win.getRect();
  const zoomShown = () => suite.app.executeScript("return document.documentElement.getAttribute('data-viewport-zoom');");
  try {
    await win.setRect({ width: 1024, height: 640 });
    await suite.app.wait(async () => (await zoomShown()) === '0.8', 60_000, 'the small window was not zoomed to 80 %');
    // the page loads again (as after its web process was lost) while the web view stays zoomed
    await suite.app.navigate().refresh();
    await waitForApp(suite.app);
    await win.setRect({ width: 1600, height: 900 });
    // at 80 % the page would be 2000 px wide; fitted again it is the window's 1600
    await suite.app.wait(async () => (await suite.app.executeScript('return innerWidth;')) === 1600, 60_000,
      'the page stayed at 80 % in the large window');
    assert.equal(await zoomShown(), '1');
  } finally {
    await win.setRect({ width: before.width, height: before.height });
  }
});
