import type { AuthState } from './authTypes';
import { storageEnv, type StorageEnv } from './testing/storageEnv';

type AuthStorage = typeof import('./authStorage');

const FILE = 'corvina-auth.json';
const CACHE = 'corvina-auth-v1';
const T = {
  cacheUnreadable: '账号恢复缓存无法读取，请重新登录并检查本机存储空间。',
  cacheNotWritable: '账号恢复缓存写入失败，请检查本机存储空间。',
  fileUnreadable: '账号数据文件读取失败，当前使用浏览器恢复缓存。',
  fileNotWritable: '账号数据文件保存失败，当前修改只保留在浏览器恢复缓存中。',
  saveFailed: '账号保存失败，请检查本机存储空间后重试',
};

const account = (id: string, extra: Record<string, unknown> = {}) => ({
  id, phone: `1380000${id.padStart(4, '0')}`, name: `名${id}`, role: 'student', createdAt: '2026-01-01T00:00:00.000Z', ...extra,
});
const FILE_STATE = { accounts: [account('1', { role: 'staff' })], currentAccountId: '1' };
const CACHE_STATE = { accounts: [account('1', { role: 'staff' }), account('2')] };
const fileText = (auth: unknown) => JSON.stringify({ auth }, null, 2);

let env: StorageEnv;
let auth: AuthStorage;
async function setup(options: Parameters<typeof storageEnv>[0]) {
  vi.resetModules();
  auth = await import('./authStorage');
  env = storageEnv(options);
}
afterEach(() => env.dispose());

describe('normalizeAuthState', () => {
  beforeEach(() => setup({ shell: false }));

  it('fills missing names and roles by position and keeps stored ones', () => {
    const state = auth.normalizeAuthState({
      accounts: [
        { id: 'a', phone: '13800001111' },
        { id: 'b', phone: '13800002222' },
        { id: 'c' },
        { id: 'd', name: '小李', role: 'superadmin' },
        { id: 'e', name: '', role: '' },
      ],
      currentAccountId: 'b',
    });
    expect(state.accounts.map((a) => [a.name, a.role])).toEqual([
      ['工作人员', 'staff'], ['学员 2222', 'student'], ['学员 3', 'student'], ['小李', 'superadmin'], ['学员 5', 'student'],
    ]);
    expect(state.currentAccountId).toBe('b');
  });

  it.each([
    ['a missing list', {}, { accounts: [] }],
    ['an empty current id', { accounts: [], currentAccountId: '' }, { accounts: [] }],
  ])('reads %s', (_label, input, expected) => {
    expect(auth.normalizeAuthState(input)).toEqual(expected);
  });

  it.each([['a number', 5], ['a list', []], ['accounts not a list', { accounts: {} }], ['an account not an object', { accounts: [7] }]])(
    'refuses %s', (_label, input) => {
      expect(() => auth.normalizeAuthState(input)).toThrow();
    });
});

describe('loadAuthState', () => {
  const cacheOf = (text: string | undefined): Record<string, string> => (text === undefined ? {} : { [CACHE]: text });

  it.each<[string, boolean, string | undefined, string | undefined, 'file' | 'cache' | 'empty', string[]]>([
    // label, shell, cache text, file text, result, issues
    ['browser, nothing stored', false, undefined, undefined, 'empty', []],
    ['browser, cache holds "null"', false, 'null', undefined, 'empty', []],
    ['browser, cache', false, JSON.stringify(CACHE_STATE), undefined, 'cache', []],
    ['browser, corrupt cache', false, '{"accounts": [', undefined, 'empty', [T.cacheUnreadable]],
    ['browser, cache of the wrong shape', false, '{"accounts": 3}', undefined, 'empty', [T.cacheUnreadable]],
    ['shell, file holds auth, cache differs', true, JSON.stringify(CACHE_STATE), fileText(FILE_STATE), 'file', []],
    ['shell, file missing', true, JSON.stringify(CACHE_STATE), undefined, 'cache', []],
    ['shell, file without auth', true, JSON.stringify(CACHE_STATE), '{}', 'cache', []],
    ['shell, file auth null', true, JSON.stringify(CACHE_STATE), fileText(null), 'cache', []],
    ['shell, file cannot be parsed', true, JSON.stringify(CACHE_STATE), '{"auth": {"accounts": [', 'cache', [T.fileUnreadable]],
    ['shell, file auth of the wrong shape', true, JSON.stringify(CACHE_STATE), fileText('x'), 'cache', [T.fileUnreadable]],
    ['shell, both unreadable', true, '{', '{', 'empty', [T.cacheUnreadable, T.fileUnreadable]],
  ])('%s', async (_label, shell, cache, file, source, issues) => {
    await setup({ shell, cache: cacheOf(cache), files: file === undefined ? {} : { [FILE]: file } });
    const expected = { file: FILE_STATE, cache: CACHE_STATE, empty: { accounts: [] } }[source];
    await expect(auth.loadAuthState()).resolves.toEqual(auth.normalizeAuthState(expected));
    expect(env.issues).toEqual(issues);
  });

  it('reads the cache as unreadable when browser storage refuses reads', async () => {
    await setup({ shell: false, cache: { [CACHE]: JSON.stringify(CACHE_STATE) } });
    env.storage.failReads = true;
    await expect(auth.loadAuthState()).resolves.toEqual({ accounts: [] });
    expect(env.issues).toEqual([T.cacheUnreadable]);
  });

  it('does not write the normalised form back', async () => {
    await setup({ shell: true, files: { [FILE]: fileText({ accounts: [{ id: 'a' }] }) } });
    await auth.loadAuthState();
    expect(env.plugin!.files.get(FILE)).toBe(fileText({ accounts: [{ id: 'a' }] }));
  });
});

describe('saveAuthState', () => {
  const NEW: AuthState = { accounts: [account('9', { role: 'staff' }) as AuthState['accounts'][number]], currentAccountId: '9' };

  it.each<[string, boolean, boolean, string | undefined, string | null, string[]]>([
    // label, shell, cache full, failing store command, error text, issues
    ['browser, all well', false, false, undefined, null, []],
    ['browser, storage quota exceeded', false, true, undefined, T.saveFailed, [T.cacheNotWritable]],
    ['shell, all well', true, false, undefined, null, []],
    ['shell, quota exceeded but the file written', true, true, undefined, null, [T.cacheNotWritable]],
    ['shell, file save fails', true, false, 'save', T.saveFailed, [T.fileNotWritable]],
    ['shell, file set fails', true, false, 'set', T.saveFailed, [T.fileNotWritable]],
    ['shell, file cannot be opened', true, false, 'load', T.saveFailed, [T.fileNotWritable]],
    ['shell, both fail', true, true, 'save', T.saveFailed, [T.cacheNotWritable, T.fileNotWritable]],
  ])('%s', async (_label, shell, cacheFull, failing, error, issues) => {
    await setup({ shell });
    if (cacheFull) env.storage.setQuota(10);
    if (failing) env.plugin!.failures.set(failing, 'No space left on device');
    const saving = auth.saveAuthState(NEW);
    if (error) await expect(saving).rejects.toThrow(new Error(error));
    else await expect(saving).resolves.toBeUndefined();
    expect(env.issues).toEqual(issues);
    expect(env.storage.getItem(CACHE)).toBe(cacheFull ? null : JSON.stringify(NEW));
    if (shell) expect(env.plugin!.files.get(FILE)).toBe(failing ? undefined : fileText(NEW));
  });

  it('removes a sign-in from both copies', async () => {
    await setup({ shell: true });
    await auth.saveAuthState(NEW);
    await auth.saveAuthState({ accounts: NEW.accounts });
    expect(JSON.parse(env.storage.getItem(CACHE)!)).toEqual({ accounts: NEW.accounts });
    expect(JSON.parse(env.plugin!.files.get(FILE)!)).toEqual({ auth: { accounts: NEW.accounts } });
  });

  it('never saves over a file it could not read, until a read succeeds', async () => {
    const corrupt = '{"auth": {"accounts": [{"id": "1", "phone": "13800000001"';
    await setup({ shell: true, files: { [FILE]: corrupt } });
    await auth.loadAuthState();
    await expect(auth.saveAuthState(NEW)).rejects.toThrow(T.saveFailed);
    expect(env.plugin!.files.get(FILE)).toBe(corrupt);
    expect(env.issues).toEqual([T.fileUnreadable, T.fileNotWritable]);
    expect(env.storage.getItem(CACHE)).toBe(JSON.stringify(NEW));

    // The file is mended outside the program: the next read succeeds and saving resumes.
    env.plugin!.files.set(FILE, fileText(FILE_STATE));
    await expect(auth.loadAuthState()).resolves.toEqual(FILE_STATE);
    await auth.saveAuthState(NEW);
    expect(env.plugin!.files.get(FILE)).toBe(fileText(NEW));
  });

  it('leaves a file whose value has the wrong shape alone', async () => {
    await setup({ shell: true, files: { [FILE]: fileText('keep me') } });
    await auth.loadAuthState();
    await expect(auth.saveAuthState(NEW)).rejects.toThrow(T.saveFailed);
    expect(env.plugin!.files.get(FILE)).toBe(fileText('keep me'));
  });
});
