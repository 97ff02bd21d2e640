import { configure, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { hashPassword } from '../accounts/passwordHash';
import { storageEnv, type StorageEnv } from '../accounts/testing/storageEnv';
import type { AccountData } from './rootData';
import RhythmApp from './RhythmApp';
import { authCache, dataCache, participant, student, teacher } from './testing/appFixtures';

vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });

// Loads of the teacher's data can be held back, as a slow disk would.
const held: Array<() => void> = [];
let holdTeacherLoads = false;

vi.mock('./rootData', async (importOriginal) => {
  const original = await importOriginal<typeof import('./rootData')>();
  return {
    ...original,
    loadAccountData: async (account: { id: string }): Promise<AccountData> => {
      const result = await original.loadAccountData(account as Parameters<typeof original.loadAccountData>[0]);
      if (account.id === teacher.id && holdTeacherLoads) await new Promise<void>((resolve) => held.push(resolve));
      return result;
    },
  };
});

let env: StorageEnv;
afterEach(() => {
  env.dispose();
  holdTeacherLoads = false;
  held.length = 0;
});

it('a slow load of the account signed out meanwhile never overwrites the next account’s data', async () => {
  window.scrollTo = vi.fn();
  const salt = '00112233445566778899aabbccddeeff';
  const studentWithPassword = { ...student, salt, passwordHash: await hashPassword('12345678', salt) };
  env = storageEnv({
    shell: false,
    cache: {
      ...authCache({ accounts: [teacher, studentWithPassword], currentAccountId: teacher.id }),
      ...dataCache(teacher.id, [participant('pt', '老师的学员', teacher.id)]),
      ...dataCache(student.id, [participant('ps', '小明', student.id)]),
    },
  });
  render(<RhythmApp />);
  await screen.findByRole('heading', { name: '让动作跟上节拍' });

  // Adding a participant ends in a reload, which is held back.
  await userEvent.click(screen.getByLabelText('菜单'));
  await userEvent.click(screen.getByRole('button', { name: '训练对象' }));
  holdTeacherLoads = true;
  await userEvent.type(screen.getByRole('textbox', { name: '姓名' }), '新学员');
  await userEvent.click(screen.getByRole('radio', { name: '男' }));
  await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
  await vi.waitFor(() => expect(held).toHaveLength(1));

  await userEvent.click(within(screen.getByRole('banner')).getByRole('button', { name: '退出登录' }));
  await userEvent.type(await screen.findByLabelText('手机号码'), student.phone!);
  await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
  await userEvent.click(screen.getByRole('button', { name: '进入Tempovia' }));
  await screen.findByRole('heading', { name: '让动作跟上节拍' });
  const select = screen.getByRole('combobox', { name: '当前训练对象' });
  expect(select).toHaveValue('ps');

  held.forEach((release) => release());
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(screen.getByRole('heading', { name: '让动作跟上节拍' })).toBeInTheDocument();
  expect(within(select).getAllByRole('option').map((o) => o.textContent)).toEqual(['小明']);
  expect(select).toHaveValue('ps');
});
