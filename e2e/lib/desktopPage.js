// Steps through the real front end in the desktop window: waiting for what
// the page shows, the agreement gate and the registration form. Every wait
// is on a condition with a limit, never a fixed sleep.
import { By, Key, until } from 'selenium-webdriver';

const SHOW_MS = 20_000;
// Each look runs a script on the page's main thread; looking without a pause
// starves a running round's frames.
export const POLL_MS = 100;

/** The text of every element matching `css`, in page order. */
export const texts = (driver, css) => driver.executeScript(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent);`);

/**
 * Waits until an element matching `css` (and containing `text`, when given)
 * is in the page, and returns it.
 */
export async function waitForShown(driver, css, { text, ms = SHOW_MS } = {}) {
  const found = await driver.wait(
    async () =>
      driver.executeScript(
        `for (const el of document.querySelectorAll(arguments[0])) {
           if (arguments[1] === null || el.textContent.includes(arguments[1])) return el;
         }
         return null;`,
        css,
        text ?? null,
      ),
    ms,
    `${css}${text ? ` with "${text}"` : ''} did not show`,
    POLL_MS,
  );
  return found;
}

/** The input inside the form label that reads `label`. */
export function fieldLabelled(driver, label) {
  return driver.findElement(By.xpath(`//label[contains(normalize-space(.), '${label}')]//input`));
}

/** Ticks the agreement box and goes on. */
export async function acceptAgreement(driver) {
  await waitForShown(driver, '.lg-gate');
  await driver.findElement(By.css('.lg-check input[type=checkbox]')).click();
  await driver.findElement(By.css('.lg-go')).click();
}

/** Fills the registration form and submits it; the caller waits for the outcome. */
export async function submitRegistration(driver, { name, phone, password }) {
  const tab = await waitForShown(driver, '.auth-tabs button', { text: '注册' });
  await tab.click();
  await waitForShown(driver, '.auth-form label', { text: '姓名或昵称' });
  await fieldLabelled(driver, '姓名或昵称').sendKeys(name);
  await fieldLabelled(driver, '手机号码').sendKeys(phone);
  await fieldLabelled(driver, '登录密码').sendKeys(password);
  await fieldLabelled(driver, '确认密码').sendKeys(password);
  await driver.findElement(By.css('.auth-submit')).click();
}

/** Clicks the first button whose text contains `text`, once it shows. */
export async function clickButton(driver, text, { ms = SHOW_MS } = {}) {
  const button = await driver.wait(
    until.elementLocated(By.xpath(`//button[contains(normalize-space(), '${text}')]`)),
    ms,
    `no button "${text}"`,
    POLL_MS,
  );
  await button.click();
}

/** First start: agreement, a new teacher account, one participant; ends on the home view. */
export async function signUpWithParticipant(driver, participantName) {
  await acceptAgreement(driver);
  await submitRegistration(driver, { name: '王老师', phone: '13800000001', password: '12345678' });
  await waitForShown(driver, 'h1,h2', { text: '建立训练对象' });
  await fieldLabelled(driver, '姓名').sendKeys(participantName);
  await driver.wait(until.elementLocated(By.xpath("//*[@role='radio' and normalize-space()='女']")), SHOW_MS).then((r) => r.click());
  await clickButton(driver, '保存并开始训练');
  await waitForShown(driver, '*', { text: '让动作跟上节拍' });
}

/** Replaces the text of a number field key by key, as a user would. */
export async function retype(field, text) {
  const input = await field;
  const old = await input.getAttribute('value');
  await input.sendKeys(...Array.from(old, () => Key.BACK_SPACE), text);
}

/** Goes on with a colour round that a long frame paused; answers whether it had stood paused. */
export async function resumeStalled(app) {
  const resume = await app.findElements(By.xpath("//button[normalize-space()='继续练习']"));
  if (resume.length === 0) return false;
  await resume[0].click();
  return true;
}
