import type { Account, AuthState } from './authTypes';
import { storageEnv, type StorageEnv } from './testing/storageEnv';

// Each password hash runs 310000 PBKDF2 rounds; under a loaded machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

type Store = typeof import('./accountStore');

const CACHE = 'corvina-auth-v1';
const FILE = 'corvina-auth.json';
const SAVE_FAILED = '账号保存失败，请检查本机存储空间后重试';

let env: StorageEnv;
let store: Store;
async function setup(options: { shell?: boolean; state?: AuthState; files?: Record<string, string> } = {}) {
  vi.resetModules();
  store = await import('./accountStore');
  env = storageEnv({
    shell: options.shell ?? false,
    files: options.files,
    cache: options.state ? { [CACHE]: JSON.stringify(options.state) } : {},
  });
}
afterEach(() => env.dispose());

const acct = (id: string, role: Account['role'], extra: Partial<Account> = {}): Account => ({
  id, phone: `1380000${id.padStart(4, '0')}`, name: `名${id}`, role, createdAt: '2026-01-01T00:00:00.000Z', ...extra,
});
const stored = (): AuthState => JSON.parse(env.storage.getItem(CACHE)!);

describe('registerAccount', () => {
  const existing: AuthState = { accounts: [acct('1', 'staff')] };

  it.each([
    ['an empty name before everything else', '  ', '86138', '123', '请输入姓名或昵称'],
    ['a bad phone before a short password', '小明', '8613800001234', '123', '请输入正确的 11 位手机号'],
    ['a bare 86 prefix', '小明', '86 138 0000 1234', '12345678', '请输入正确的 11 位手机号'],
    ['a seven-character password', '小明', '13800001234', '1234567', '密码至少需要 8 位'],
    ['a short password before a taken phone', '小明', '13800000001', 'short', '密码至少需要 8 位'],
    ['a taken phone written another way', '小明', '+86 138-0000-0001', '12345678', '该手机号已经注册'],
  ])('refuses %s', async (_label, name, phone, password, text) => {
    await setup({ state: existing });
    await expect(store.registerAccount(name, phone, password)).rejects.toThrow(new Error(text));
    expect(stored()).toEqual(existing);
  });

  it('makes the first account staff, signs it in and stores it normalised', async () => {
    await setup();
    const account = await store.registerAccount('  王老师 ', '0086 139 1234 5678', '12345678');
    expect(account).toMatchObject({ name: '王老师', phone: '13912345678', role: 'staff' });
    expect(account.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(account.salt).toMatch(/^[0-9a-f]{32}$/);
    expect(account.passwordHash).toBe(await store.hashPassword('12345678', account.salt!));
    expect(new Date(account.createdAt).toISOString()).toBe(account.createdAt);
    expect(stored()).toEqual({ accounts: [account], currentAccountId: account.id });
    await expect(store.getCurrentAccount()).resolves.toEqual(account);
  });

  it('makes every later account a student, whatever the first one is now', async () => {
    await setup({ state: { accounts: [acct('1', 'student')] } });
    const account = await store.registerAccount('学员乙', '13912345678', 'abcdefgh');
    expect(account.role).toBe('student');
    expect(stored().accounts.map((a) => a.id)).toEqual(['1', account.id]);
  });
});

describe('signIn and signOut', () => {
  let withPassword: Account;
  beforeAll(async () => {
    const { hashPassword } = await import('./passwordHash');
    const salt = '00112233445566778899aabbccddeeff';
    withPassword = acct('2', 'student', { salt, passwordHash: await hashPassword('secret-pass', salt) });
  });

  it('signs in by normalised phone, skipping an earlier account without a password', async () => {
    const noPassword = acct('1', 'staff', { phone: withPassword.phone });
    await setup({ state: { accounts: [noPassword, withPassword] } });
    await expect(store.signIn('+86 138-0000-0002', 'secret-pass')).resolves.toEqual(withPassword);
    expect(stored().currentAccountId).toBe('2');
  });

  it.each([
    ['a wrong password', '13800000002', 'secret-pasS'],
    ['an unknown phone', '13999999999', 'secret-pass'],
    ['an account that has no salt', '13800000003', 'secret-pass'],
  ])('refuses %s with one hash and the same message', async (_label, phone, password) => {
    const noSalt = acct('3', 'student', { passwordHash: withPassword.passwordHash });
    await setup({ state: { accounts: [withPassword, noSalt] } });
    const derive = vi.spyOn(crypto.subtle, 'deriveBits');
    await expect(store.signIn(phone, password)).rejects.toThrow(new Error('手机号或密码错误'));
    expect(derive).toHaveBeenCalledTimes(1);
    derive.mockRestore();
    expect(stored().currentAccountId).toBeUndefined();
  });

  it('tells a fresh install to register first', async () => {
    await setup({ state: { accounts: [] } });
    await expect(store.signIn('13800000002', 'secret-pass')).rejects.toThrow(new Error('这台电脑上还没有账号，请先点「注册」建立账号。'));
  });

  it('signs out in both copies and keeps every account', async () => {
    await setup({ shell: true, state: { accounts: [withPassword], currentAccountId: '2' } });
    await store.signIn('13800000002', 'secret-pass');
    await store.signOut();
    expect(stored()).toEqual({ accounts: [withPassword] });
    expect(JSON.parse(env.plugin!.files.get(FILE)!)).toEqual({ auth: { accounts: [withPassword] } });
    await expect(store.getCurrentAccount()).resolves.toBeUndefined();
  });

  it('counts a current id that names nobody as signed out', async () => {
    await setup({ state: { accounts: [withPassword], currentAccountId: 'gone' } });
    await expect(store.getCurrentAccount()).resolves.toBeUndefined();
  });
});

describe('setAccountRole', () => {
  const staff = acct('s', 'staff');
  const staff2 = acct('t', 'staff');
  const student = acct('u', 'student');
  const superadmin = acct('z', 'superadmin');

  it.each<[string, Account[], string, string, string, string]>([
    ['a student, before all else', [staff, student], 'u', 'nobody', 'superadmin', '只有管理员可以调整账号权限'],
    ['staff while a superadmin exists', [superadmin, staff, student], 's', 'u', 'staff', '只有超级管理员可以调整账号权限'],
    ['a request for superadmin', [staff, student], 's', 'nobody', 'superadmin', '超级管理员身份不能通过角色设置授予'],
    ['an unknown account', [staff, student], 's', 'nobody', 'student', '没有找到该账号'],
    ['demoting a superadmin', [superadmin, acct('y', 'superadmin')], 'z', 'y', 'staff', '不能降低超级管理员权限'],
    ['demoting the only administrator', [staff, student], 's', 's', 'student', '当前设备至少需要保留一个工作人员账号'],
  ])('refuses %s', async (_label, accounts, current, target, role, text) => {
    const state = { accounts, currentAccountId: current };
    await setup({ state });
    await expect(store.setAccountRole(target, role as Account['role'])).rejects.toThrow(new Error(text));
    expect(stored()).toEqual(state);
  });

  it.each<[string, Account[], string, string, Account['role']]>([
    ['promoting a student', [staff, student], 's', 'u', 'staff'],
    ['demoting one of two staff', [staff, staff2, student], 's', 't', 'student'],
    ['the superadmin demoting the last staff', [superadmin, staff], 'z', 's', 'student'],
    ['setting the role an account has', [staff, student], 's', 'u', 'student'],
  ])('allows %s and saves', async (_label, accounts, current, target, role) => {
    await setup({ state: { accounts, currentAccountId: current } });
    const list = await store.setAccountRole(target, role);
    expect(list.find((a) => a.id === target)!.role).toBe(role);
    expect(stored()).toEqual({ accounts: list, currentAccountId: current });
  });
});

describe('resetAccountPassword', () => {
  const staff = acct('s', 'staff');
  const student = acct('u', 'student');
  const superadmin = acct('z', 'superadmin');
  const member = acct('m', 'student', { phone: undefined });

  it.each<[string, Account[], string, string, string, string]>([
    ['a short password, before all else', [student], 'u', 'nobody', '1234567', '密码至少需要 8 位'],
    ['an unknown account before the role', [staff, student], 'u', 'nobody', '12345678', '没有找到该账号'],
    ['a non-administrator', [staff, student], 'u', 's', '12345678', '只有管理员可以重设密码'],
    ['another superadmin', [superadmin, staff], 's', 'z', '12345678', '不能重设超级管理员的密码'],
    ['an account without a phone', [staff, member], 's', 'm', '12345678', '该会员尚未设置自主登录'],
  ])('refuses %s', async (_label, accounts, current, target, password, text) => {
    const state = { accounts, currentAccountId: current };
    await setup({ state });
    await expect(store.resetAccountPassword(target, password)).rejects.toThrow(new Error(text));
    expect(stored()).toEqual(state);
  });

  it.each([
    ['a student by staff', [staff, student], 's', 'u'],
    ['the superadmin by themselves', [superadmin, staff], 'z', 'z'],
  ])('resets %s with a new salt; the administrator stays signed in', async (_label, accounts, current, target) => {
    await setup({ state: { accounts, currentAccountId: current } });
    const list = await store.resetAccountPassword(target, 'new-password');
    const changed = list.find((a) => a.id === target)!;
    expect(changed.salt).toMatch(/^[0-9a-f]{32}$/);
    expect(changed.passwordHash).toBe(await store.hashPassword('new-password', changed.salt!));
    expect(stored()).toEqual({ accounts: list, currentAccountId: current });
  });
});

describe('with an account file the shell cannot parse', () => {
  const corrupt = '{"auth": {"accounts": [{"id": "a", "phone": "13800000001", "role": "staff"';

  it('uses the recovery cache, reports it, and never saves over the file', async () => {
    const cached: AuthState = { accounts: [acct('1', 'staff')] };
    await setup({ shell: true, state: cached, files: { [FILE]: corrupt } });
    await expect(store.listAccounts()).resolves.toEqual(cached.accounts);
    await expect(store.registerAccount('新人', '13912345678', '12345678')).rejects.toThrow(SAVE_FAILED);
    await expect(store.signOut()).rejects.toThrow(SAVE_FAILED);
    expect(env.plugin!.files.get(FILE)).toBe(corrupt);
    expect(env.issues).toContain('账号数据文件读取失败，当前使用浏览器恢复缓存。');
    expect(env.issues).toContain('账号数据文件保存失败，当前修改只保留在浏览器恢复缓存中。');
  });

  it('does not let the next registrant become an administrator of an empty store', async () => {
    await setup({ shell: true, files: { [FILE]: corrupt } });
    await expect(store.registerAccount('新人', '13912345678', '12345678')).rejects.toThrow(SAVE_FAILED);
    expect(env.plugin!.files.get(FILE)).toBe(corrupt);
    // Nothing reached the cache either: nobody is signed in, now or after a restart.
    expect(env.storage.getItem(CACHE)).toBeNull();
    await expect(store.getCurrentAccount()).resolves.toBeUndefined();
  });
});
