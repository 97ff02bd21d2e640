import { configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import AccountAdmin from './AccountAdmin';
import type { Account, AuthState } from './authTypes';
import { storageEnv, type StorageEnv } from './testing/storageEnv';

// Each password hash runs 310000 PBKDF2 rounds; under a loaded machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });

const acct = (id: string, name: string, role: Account['role'], phone?: string): Account => ({
  id, name, role, phone, createdAt: '2026-01-01T00:00:00.000Z',
});
const boss = acct('s', '王老师', 'staff', '13800000001');
const pupil = acct('u', '小明', 'student', '13800000002');
const member = acct('m', '小红', 'student');
const chief = acct('z', '总管', 'superadmin', '13800000009');

let env: StorageEnv;
function setup(accounts: Account[], current: Account) {
  const state: AuthState = { accounts, currentAccountId: current.id };
  env = storageEnv({ shell: false, cache: { 'corvina-auth-v1': JSON.stringify(state) } });
  const changed = vi.fn(async () => {});
  render(<AccountAdmin current={current} changed={changed} />);
  return changed;
}
afterEach(() => env.dispose());

const row = async (name: string) => (await screen.findByText(name)).closest('li')!;
const roleSelect = async (name: string) => within(await row(name)).getByLabelText('账号权限') as HTMLSelectElement;
const stored = (): AuthState => JSON.parse(env.storage.getItem('corvina-auth-v1')!);

describe('AccountAdmin', () => {
  it('lists every account with masked phone and role, and locks the admin\'s own row', async () => {
    setup([boss, pupil, member], boss);
    expect(screen.getByRole('heading', { name: '账号管理' })).toBeInTheDocument();
    expect(within(await row('小明')).getByText('138 **** 0002 · 学员')).toBeInTheDocument();
    expect(within(await row('小红')).getByText('未填手机号 · 学员')).toBeInTheDocument();
    expect(await roleSelect('王老师')).toBeDisabled();
    expect(await roleSelect('小明')).toBeEnabled();
    expect(within(await row('小红')).queryByRole('button', { name: '重设密码' })).toBeNull();
    expect(within(await row('小明')).getByRole('button', { name: '重设密码' })).toBeEnabled();
  });

  it('while a superadmin exists, a staff administrator sees every selector disabled', async () => {
    setup([chief, boss, pupil], boss);
    const chiefSelect = await roleSelect('总管');
    expect(within(chiefSelect).getAllByRole('option').map((o) => o.textContent)).toEqual(['超级管理员', '管理员', '学员']);
    expect(within(await roleSelect('小明')).getAllByRole('option').map((o) => o.textContent)).toEqual(['管理员', '学员']);
    for (const name of ['总管', '王老师', '小明']) expect(await roleSelect(name)).toBeDisabled();
    expect(within(await row('总管')).queryByRole('button', { name: '重设密码' })).toBeNull();
  });

  it('the superadmin may reset their own password', async () => {
    setup([chief, boss], chief);
    expect(within(await row('总管')).getByRole('button', { name: '重设密码' })).toBeInTheDocument();
    expect(await roleSelect('总管')).toBeDisabled();
    expect(await roleSelect('王老师')).toBeEnabled();
  });

  it('changes a role, reloads and reports "已保存。"', async () => {
    const changed = setup([boss, pupil], boss);
    await userEvent.selectOptions(await roleSelect('小明'), 'staff');
    expect(await screen.findByRole('status')).toHaveTextContent('已保存。');
    expect(changed).toHaveBeenCalledTimes(1);
    expect(await roleSelect('小明')).toHaveValue('staff');
    expect(stored().accounts[1].role).toBe('staff');
  });

  it('shows the refusal to demote the last administrator, and the selector returns to 管理员', async () => {
    // The screen was opened for another account than the one now signed in (王老师, the only
    // administrator), so his row is open to change; the store refuses.
    const state: AuthState = { accounts: [boss, pupil], currentAccountId: 's' };
    env = storageEnv({ shell: false, cache: { 'corvina-auth-v1': JSON.stringify(state) } });
    render(<AccountAdmin current={{ ...pupil, role: 'staff' }} changed={async () => {}} />);
    await userEvent.selectOptions(await roleSelect('王老师'), 'student');
    expect(await screen.findByRole('status')).toHaveTextContent('当前设备至少需要保留一个工作人员账号');
    expect(await roleSelect('王老师')).toHaveValue('staff');
  });

  it('resets a password: mismatch message, then success closes the form', async () => {
    const changed = setup([boss, pupil], boss);
    await userEvent.click(within(await row('小明')).getByRole('button', { name: '重设密码' }));
    const form = within(await row('小明'));
    await userEvent.type(form.getByLabelText('新密码'), 'abcdefgh');
    await userEvent.type(form.getByLabelText('再次输入'), 'abcdefgX');
    await userEvent.click(form.getByRole('button', { name: '保存密码' }));
    expect(screen.getByRole('status')).toHaveTextContent('两次输入的密码不一致。');
    expect(form.getByLabelText('新密码')).toHaveValue('abcdefgh');

    await userEvent.clear(form.getByLabelText('再次输入'));
    await userEvent.type(form.getByLabelText('再次输入'), 'abcdefgh');
    await userEvent.click(form.getByRole('button', { name: '保存密码' }));
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('已保存。'));
    expect(screen.queryByLabelText('新密码')).toBeNull();
    expect(changed).toHaveBeenCalledTimes(1);
    expect(stored().accounts[1].salt).toMatch(/^[0-9a-f]{32}$/);
  });

  it('keeps one password form open at a time, and 取消 closes it', async () => {
    setup([boss, pupil], boss);
    await userEvent.click(within(await row('小明')).getByRole('button', { name: '重设密码' }));
    await userEvent.type(screen.getByLabelText('新密码'), 'abc');
    await userEvent.click(within(await row('王老师')).getByRole('button', { name: '重设密码' }));
    expect(screen.getAllByLabelText('新密码')).toHaveLength(1);
    expect(within(await row('王老师')).getByLabelText('新密码')).toHaveValue('');
    await userEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(screen.queryByLabelText('新密码')).toBeNull();
  });
});
