// Steps through the real front end in the desktop window that several desktop
// tests share, by what the page shows (XPath on texts), each wait limited.
import { By, until } from 'selenium-webdriver';

const WAIT_MS = 20_000;
const literal = (text) => `'${text}'`;

/** find / click / clickButton / fill bound to one program's session. */
export function pageSteps(app, ms = WAIT_MS) {
  const find = (xpath) => app.wait(until.elementLocated(By.xpath(xpath)), ms, `no ${xpath}`);
  const click = async (xpath) => (await find(xpath)).click();
  const clickButton = (name) => click(`//button[normalize-space()=${literal(name)}]`);
  const fill = async (label, value) => (await find(`//label[contains(normalize-space(), ${literal(label)})]//input`)).sendKeys(value);
  return { find, click, clickButton, fill };
}

export const HOME = "//*[normalize-space()='让动作跟上节拍']";

/** First start: the agreement, a new teacher account and one participant; ends on the home view. */
export async function signUpWithParticipant(app) {
  const { find, click, clickButton, fill } = pageSteps(app);
  await click("//input[@type='checkbox']");
  await click("//button[contains(@class, 'lg-go')]");
  await clickButton('注册');
  await fill('姓名或昵称', '王老师');
  await fill('手机号码', '13800000001');
  await fill('登录密码', '12345678');
  await fill('确认密码', '12345678');
  await clickButton('注册并登录');
  await find("//*[normalize-space()='建立训练对象']");
  await fill('姓名', '小红');
  await click("//*[@role='radio' and normalize-space()='女']");
  await clickButton('保存并开始训练');
  await find(HOME);
}

/** From the home view to a running free, untimed round of the beat-hit game. */
export async function startBeatRound(app) {
  const { find, click, clickButton } = pageSteps(app);
  await find(HOME);
  await click("//button[contains(normalize-space(), '节拍命中')]");
  await clickButton('自由练习');
  await clickButton('不限时');
  await clickButton('开始训练');
}

// Untimed rounds count the beats begun: from the second on, the first is a missed beat of the round.
export const SECOND_BEAT =
  "//*[starts-with(@aria-label, '第 ') and substring-after(@aria-label, '第 ') != '0 拍' and substring-after(@aria-label, '第 ') != '1 拍']";

/** A round that counts (one missed beat, no taps): started, its second beat awaited, finished. */
export async function playBeatRound(app) {
  const { find, clickButton } = pageSteps(app);
  await startBeatRound(app);
  await find(SECOND_BEAT);
  await clickButton('完成训练');
}
