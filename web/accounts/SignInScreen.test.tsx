import { configure, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SignInScreen from './SignInScreen';
import { storageEnv, type StorageEnv } from './testing/storageEnv';

// Each password hash runs 310000 PBKDF2 rounds; under a loaded machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });

let env: StorageEnv;
beforeEach(() => {
  env = storageEnv({ shell: false });
});
afterEach(() => env.dispose());

const phoneField = () => screen.getByLabelText('手机号码');

describe('SignInScreen', () => {
  it('keeps only digits in the phone field, at most 11', async () => {
    render(<SignInScreen complete={() => {}} />);
    await userEvent.type(phoneField(), '+86abc138-0000-00019');
    expect(phoneField()).toHaveValue('86138000000');
    await userEvent.clear(phoneField());
    await userEvent.type(phoneField(), '13800000001999');
    expect(phoneField()).toHaveValue('13800000001');
    await userEvent.clear(phoneField());
    await userEvent.click(phoneField());
    await userEvent.paste('138 0000 0001');
    expect(phoneField()).toHaveValue('13800000001');
  });

  it('shows the login form first with its texts', () => {
    render(<SignInScreen complete={() => {}} />);
    expect(screen.getByRole('heading', { name: 'Tempovia' })).toHaveClass('auth-rhythm-title');
    expect(screen.getByRole('button', { name: '登录' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '登录' })).toHaveClass('active');
    expect(screen.queryByLabelText('姓名或昵称')).toBeNull();
    expect(phoneField()).toHaveAttribute('placeholder', '请输入 11 位手机号');
    expect(screen.getByLabelText('登录密码')).toHaveAttribute('autocomplete', 'current-password');
    expect(screen.getByRole('button', { name: '进入Tempovia' })).toHaveClass('primary', 'auth-submit');
  });

  it('refuses a differing confirmation without calling anything', async () => {
    render(<SignInScreen complete={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(screen.getByLabelText('姓名或昵称'), '小明');
    await userEvent.type(phoneField(), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
    await userEvent.type(screen.getByLabelText('确认密码'), '12345679');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(screen.getByRole('alert')).toHaveTextContent('两次输入的密码不一致');
    expect(env.storage.getItem('corvina-auth-v1')).toBeNull();
  });

  it('shows the account store message for a short password', async () => {
    render(<SignInScreen complete={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(screen.getByLabelText('姓名或昵称'), '小明');
    await userEvent.type(phoneField(), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), '1234567');
    await userEvent.type(screen.getByLabelText('确认密码'), '1234567');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('密码至少需要 8 位');
  });

  it('keeps the typed phone and password when switching back to login, and clears the error', async () => {
    render(<SignInScreen complete={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(phoneField(), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), 'abcdefgh');
    await userEvent.type(screen.getByLabelText('确认密码'), 'abcdefgh');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('请输入姓名或昵称');
    await userEvent.click(screen.getByRole('button', { name: '登录' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(phoneField()).toHaveValue('13800000001');
    expect(screen.getByLabelText('登录密码')).toHaveValue('abcdefgh');
  });

  it('registers, is busy meanwhile, and completes with the new account; then signs in', async () => {
    const complete = vi.fn();
    const { unmount } = render(<SignInScreen complete={complete} />);
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(screen.getByLabelText('姓名或昵称'), '王老师');
    await userEvent.type(phoneField(), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
    await userEvent.type(screen.getByLabelText('确认密码'), '12345678');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(screen.getByRole('button', { name: '正在处理…' })).toBeDisabled();
    await waitFor(() => expect(complete).toHaveBeenCalledTimes(1));
    expect(complete.mock.calls[0][0]).toMatchObject({ name: '王老师', role: 'staff', phone: '13800000001' });
    unmount();

    const again = vi.fn();
    render(<SignInScreen complete={again} />);
    await userEvent.type(phoneField(), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), 'wrong-pass');
    await userEvent.click(screen.getByRole('button', { name: '进入Tempovia' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('手机号或密码错误');
    await userEvent.clear(screen.getByLabelText('登录密码'));
    await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
    await userEvent.click(screen.getByRole('button', { name: '进入Tempovia' }));
    await waitFor(() => expect(again).toHaveBeenCalledTimes(1));
  });
});
