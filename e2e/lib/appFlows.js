// Steps through the app that many browser tests share.

/** First start: agreement, a new teacher account, one participant; ends on the home view. */
export async function signUpWithParticipant(page, participantName) {
  await page.getByRole('checkbox').check();
  await page.click('.lg-go');
  await page.getByRole('button', { name: '注册', exact: true }).click();
  await page.getByLabel('姓名或昵称').fill('王老师');
  await page.getByLabel('手机号码').fill('13800000001');
  await page.getByLabel('登录密码').fill('12345678');
  await page.getByLabel('确认密码').fill('12345678');
  await page.getByRole('button', { name: '注册并登录' }).click();
  await page.getByRole('heading', { name: '建立训练对象' }).waitFor();
  await page.getByRole('textbox', { name: '姓名' }).fill(participantName);
  await page.getByRole('radio', { name: '女' }).click();
  await page.getByRole('button', { name: '保存并开始训练' }).click();
  await page.getByRole('heading', { name: '让动作跟上节拍' }).waitFor();
}

/** The sessions stored for the signed-in account in browser storage, newest first. */
export function storedSessions(page) {
  return page.evaluate(() => {
    const auth = JSON.parse(localStorage.getItem('corvina-auth-v1'));
    return JSON.parse(localStorage.getItem(`velora-data-v1:${auth.currentAccountId}`)).sessions;
  });
}
