// The two copies of the local accounts: the shell's store file (the copy that
// counts) and a recovery cache in browser storage, written first on every save.
import { isDesktopShell } from '../host/bridge';
import { browserStorage } from '../host/browserStorage';
import { loadStore } from '../host/store';
import type { Account, AuthState, Role } from './authTypes';
import { reportStorageIssue } from '../lib/storageIssues';

export const AUTH_FILE = 'corvina-auth.json';
export const AUTH_KEY = 'auth';
export const AUTH_CACHE_KEY = 'corvina-auth-v1';

export const AUTH_TEXTS = {
  cacheUnreadable: '账号恢复缓存无法读取，请重新登录并检查本机存储空间。',
  cacheNotWritable: '账号恢复缓存写入失败，请检查本机存储空间。',
  fileUnreadable: '账号数据文件读取失败，当前使用浏览器恢复缓存。',
  fileNotWritable: '账号数据文件保存失败，当前修改只保留在浏览器恢复缓存中。',
  saveFailed: '账号保存失败，请检查本机存储空间后重试',
} as const;

const STORE_OPTIONS = { autoSave: true };

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function hasText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/**
 * Fills in missing names and roles (the first account is staff). Stored
 * values stay as they are. Throws for data that is not an account state.
 */
export function normalizeAuthState(value: unknown): AuthState {
  if (!isRecord(value)) throw new Error('account state is not an object');
  const raw = value.accounts ?? [];
  if (!Array.isArray(raw)) throw new Error('accounts is not a list');
  const accounts = raw.map((entry, index): Account => {
    if (!isRecord(entry)) throw new Error('account is not an object');
    const phone = typeof entry.phone === 'string' ? entry.phone : undefined;
    const name = hasText(entry.name) ? entry.name : index === 0 ? '工作人员' : `学员 ${phone ? phone.slice(-4) : index + 1}`;
    const role = hasText(entry.role) ? (entry.role as Role) : index === 0 ? 'staff' : 'student';
    return { ...(entry as unknown as Account), name, role };
  });
  const state: AuthState = { accounts };
  if (hasText(value.currentAccountId)) state.currentAccountId = value.currentAccountId;
  return state;
}

// Set when the latest read of the account file failed. Until a read succeeds
// again no save touches the file, so an unreadable file is never replaced by
// the (possibly older or empty) recovery cache.
let fileReadFailed = false;

function readCache(): AuthState {
  try {
    const storage = browserStorage();
    if (!storage) throw new Error('no browser storage');
    const text = storage.getItem(AUTH_CACHE_KEY);
    if (text === null || text === 'null') return { accounts: [] };
    return normalizeAuthState(JSON.parse(text));
  } catch {
    reportStorageIssue(AUTH_TEXTS.cacheUnreadable);
    return { accounts: [] };
  }
}

/**
 * The stored account state. Never fails: an unreadable copy is reported and
 * the other one used. The file's value wins whenever it holds one.
 */
export async function loadAuthState(): Promise<AuthState> {
  const cache = readCache();
  if (!isDesktopShell()) return cache;
  try {
    const store = await loadStore(AUTH_FILE, STORE_OPTIONS);
    const value = await store.get(AUTH_KEY);
    const fromFile = value !== undefined && value !== null ? normalizeAuthState(value) : undefined;
    fileReadFailed = false;
    if (fromFile) return fromFile;
  } catch {
    fileReadFailed = true;
    reportStorageIssue(AUTH_TEXTS.fileUnreadable);
  }
  return cache;
}

function writeCache(state: AuthState, inShell: boolean): void {
  try {
    const storage = browserStorage();
    if (!storage) throw new Error('no browser storage');
    storage.setItem(AUTH_CACHE_KEY, JSON.stringify(state));
  } catch {
    reportStorageIssue(AUTH_TEXTS.cacheNotWritable);
    if (!inShell) throw new Error(AUTH_TEXTS.saveFailed);
  }
}

/**
 * Writes the cache, then the file. Fails when the copy that counts was not
 * written: the file in the shell, the cache in a plain browser. The file is
 * left alone while its latest read failed. With `cacheAfterFile` the cache is
 * written only once the file holds the state (a refused registration must not
 * sign anyone in from the cache).
 */
export async function saveAuthState(state: AuthState, options: { cacheAfterFile?: boolean } = {}): Promise<void> {
  const inShell = isDesktopShell();
  const cacheLast = inShell && options.cacheAfterFile === true;
  if (!cacheLast) writeCache(state, inShell);
  if (!inShell) return;
  try {
    if (fileReadFailed) throw new Error('account file unread');
    const store = await loadStore(AUTH_FILE, STORE_OPTIONS);
    await store.set(AUTH_KEY, state);
    await store.save();
  } catch {
    reportStorageIssue(AUTH_TEXTS.fileNotWritable);
    throw new Error(AUTH_TEXTS.saveFailed);
  }
  if (cacheLast) writeCache(state, inShell);
}
