// The one navigation bar in the real window: the home page and the members
// page (each with its own items) show the same bar, in the same place and
// with the same look.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useDesktopSuite } from '../lib/desktopSuite.js';
import { clickButton, signUpWithParticipant, waitForShown } from '../lib/desktopPage.js';

const suite = useDesktopSuite();

/** The bars on the page, with where and how they are drawn. */
const bars = (app) =>
  app.executeScript(`
    return [...document.querySelectorAll('header.cv-nav')].map((bar) => {
      const box = bar.getBoundingClientRect();
      const style = getComputedStyle(bar);
      const button = bar.querySelector('.cv-nav-button');
      return {
        top: Math.round(box.top), left: Math.round(box.left), width: Math.round(box.width), height: Math.round(box.height),
        background: style.backgroundColor, color: style.color, padding: style.padding,
        buttonRadius: button ? getComputedStyle(button).borderRadius : null,
        texts: [...bar.querySelectorAll('button, summary')].map((b) => b.textContent.trim()),
      };
    });`);

test('the home page and the members page show the same navigation bar', { timeout: 120_000 }, async () => {
  const { app } = suite;
  await signUpWithParticipant(app, '小红');
  const [home, ...moreOnHome] = await bars(app);
  assert.ok(home, 'the home page shows the navigation bar');
  assert.equal(moreOnHome.length, 0, 'one bar on the home page');
  assert.ok(home.texts.includes('☰'), `the home bar keeps its menu: ${home.texts}`);

  await app.executeScript("document.querySelector('.rp-menu').open = true;");
  await clickButton(app, '训练对象');
  await waitForShown(app, '.rhythm-members-page');
  const [members, ...moreOnMembers] = await bars(app);
  assert.ok(members, 'the members page shows the navigation bar');
  assert.equal(moreOnMembers.length, 0, 'one bar on the members page');
  assert.ok(members.texts.includes('训练场景'), `the members bar keeps its items: ${members.texts}`);

  const look = ({ texts: _texts, ...rest }) => rest;
  assert.deepEqual(look(members), look(home));
  assert.equal(home.top, 0);
});
