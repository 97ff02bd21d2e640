// Text wraps as Chinese and Latin text should in the real window: no line of
// a card or note starts with closing punctuation, and no Latin word or number
// is split across lines unless it is wider than its box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { waitForApp } from '../lib/desktop.js';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';

const suite = useDesktopSuite();

// Reads every shown text node a character at a time and notes each place a
// line starts, with what the line starts with.
const WRAP_FAULTS = `
  const closing = '，。、；：！？）》」』】,.;:!?)%';
  const latin = /[A-Za-z0-9]/;
  const faults = [];
  const range = document.createRange();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent;
    const box = node.parentElement;
    if (!box || text.trim().length < 2 || box.closest('script, style, [aria-hidden="true"], select, option')) continue;
    let previous = null;
    for (let i = 0; i < text.length; i += 1) {
      if (text[i] === ' ' || text[i] === '\\n') continue;
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const rect = range.getBoundingClientRect();
      if (rect.width === 0 && rect.height === 0) continue;
      if (previous && rect.top > previous.rect.top + rect.height / 2) {
        const wordStart = text.slice(0, i).search(/[A-Za-z0-9]+$/);
        const word = text.slice(wordStart < 0 ? i : wordStart).match(/^[A-Za-z0-9]+/)?.[0] ?? '';
        if (closing.includes(text[i])) faults.push('line starts with "' + text[i] + '": ' + text.trim());
        else if (latin.test(text[i]) && previous.i === i - 1 && latin.test(text[i - 1]) && word.length * rect.width < box.clientWidth)
          faults.push('word split: ' + text.trim());
      }
      previous = { rect, i };
    }
  }
  return faults;`;

async function wrapFaults(app) {
  return app.executeScript(WRAP_FAULTS);
}

async function home(app) {
  await app.navigate().refresh();
  await waitForApp(app);
  await waitForShown(app, '*', { text: '让动作跟上节拍' });
}

const views = [
  { name: 'home', open: async () => {} },
  { name: 'colour settings', open: (app) => clickButton(app, '毛球节拍'), ready: '.color-settings' },
  { name: 'beat settings', open: (app) => clickButton(app, '节拍命中'), ready: '.rp-settings' },
  { name: 'drive setup', open: (app) => clickButton(app, '节奏驾车'), ready: '.drive-game' },
  { name: 'two-hand settings', open: (app) => clickButton(app, '双手节奏基本功'), ready: '.rp-settings' },
  { name: 'records', open: (app) => clickButton(app, '训练记录'), ready: '.rr-view' },
  { name: 'leaderboard', open: (app) => clickButton(app, '排行榜'), ready: '.lb-view' },
  { name: 'assessment', open: (app) => clickButton(app, '开始节拍评估'), ready: '.rhythm-assessment-main' },
  { name: 'members', open: async (app) => { await app.executeScript("document.querySelector('.rp-menu').open = true;"); await clickButton(app, '训练对象'); }, ready: '.rhythm-members-page' },
];

test('a new teacher signs up with a participant', async () => {
  await signUpWithParticipant(suite.app, '小红');
});

for (const view of views) {
  test(`${view.name}: lines break between words, never before closing punctuation`, { timeout: 60_000 }, async () => {
    const { app } = suite;
    await home(app);
    await view.open(app);
    if (view.ready) await waitForShown(app, view.ready);
    assert.deepEqual(await wrapFaults(app), []);
  });
}
