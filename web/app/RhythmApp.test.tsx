import { act, configure, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { AuthState } from '../frame/authTypes';
import { reportStorageIssue } from '../frame/storageIssues';
import { storageEnv, type StorageEnv } from '../frame/testing/storageEnv';
import RhythmApp from './RhythmApp';

// Each password hash runs 310000 PBKDF2 rounds; under a loaded machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });

let env: StorageEnv;
afterEach(() => env.dispose());

const teacher = { id: 't', name: '王老师', role: 'staff' as const, phone: '13800000001', createdAt: '2026-01-01T00:00:00.000Z' };
const signedIn: AuthState = { accounts: [teacher], currentAccountId: 't' };

describe('RhythmApp gates', () => {
  it('first start: loading, agreement, registration, then the signed-in view as an administrator', async () => {
    env = storageEnv({ shell: false });
    render(<RhythmApp />);
    expect(screen.getByText('正在读取账号和节奏训练数据…')).toHaveClass('rhythm-app-loading');
    await userEvent.click(await screen.findByRole('checkbox'));
    await userEvent.click(screen.getByRole('button', { name: '同意并开始' }));
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(screen.getByLabelText('姓名或昵称'), '王老师');
    await userEvent.type(screen.getByLabelText('手机号码'), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
    await userEvent.type(screen.getByLabelText('确认密码'), '12345678');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(await screen.findByText('王老师 · 管理员')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '账号管理' }));
    expect(await screen.findByRole('heading', { name: '账号管理' })).toBeInTheDocument();
  });

  it('opens straight on the signed-in view when both are remembered; sign-out returns to sign-in', async () => {
    env = storageEnv({ shell: false, cache: { 'corvina-auth-v1': JSON.stringify(signedIn), 'cv-rhythm-agreement': '1' } });
    render(<RhythmApp />);
    expect(await screen.findByText('王老师 · 管理员')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '退出登录' }));
    expect(await screen.findByRole('button', { name: '进入Tempovia' })).toBeInTheDocument();
    expect(JSON.parse(env.storage.getItem('corvina-auth-v1')!)).toEqual({ accounts: [teacher] });
  });

  it('shows storage issues in the banner until closed', async () => {
    env = storageEnv({ shell: false, cache: { 'corvina-auth-v1': JSON.stringify(signedIn), 'cv-rhythm-agreement': '1' } });
    render(<RhythmApp />);
    await screen.findByText('王老师 · 管理员');
    act(() => {
      reportStorageIssue('账号恢复缓存写入失败，请检查本机存储空间。');
    });
    const banner = screen.getByRole('alert');
    expect(banner).toHaveClass('rhythm-storage-issue');
    expect(banner).toHaveTextContent('数据保存提醒账号恢复缓存写入失败，请检查本机存储空间。');
    await userEvent.click(screen.getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps the user signed in when sign-out cannot be saved, and shows why', async () => {
    env = storageEnv({
      shell: true,
      files: { 'corvina-auth.json': JSON.stringify({ auth: signedIn }) },
      cache: { 'cv-rhythm-agreement': '1' },
    });
    render(<RhythmApp />);
    await screen.findByText('王老师 · 管理员');
    env.plugin!.failures.set('save', 'No space left on device');
    await userEvent.click(screen.getByRole('button', { name: '退出登录' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('账号数据文件保存失败，当前修改只保留在浏览器恢复缓存中。');
    expect(screen.getByText('王老师 · 管理员')).toBeInTheDocument();
  });
});
