// Local accounts: registration, sign-in, roles and password resets. Every
// operation reads the stored state afresh and saves it whole.
import type { Account, AuthState, Role } from './authTypes';
import { loadAuthState, saveAuthState } from './authStorage';
import { constantTimeEqual, DUMMY_SALT, hashPassword, newSalt } from './passwordHash';
import { isValidPhone, normalizePhone } from './phone';
import { isAdmin } from './roles';

export type { Account, AuthState, Role } from './authTypes';
export { loadAuthState, saveAuthState, normalizeAuthState } from './authStorage';
export { constantTimeEqual, hashPassword } from './passwordHash';
export { maskPhone, normalizePhone } from './phone';
export { isAdmin, roleLabel } from './roles';

export const ACCOUNT_TEXTS = {
  nameRequired: '请输入姓名或昵称',
  phoneInvalid: '请输入正确的 11 位手机号',
  passwordTooShort: '密码至少需要 8 位',
  phoneTaken: '该手机号已经注册',
  badCredentials: '手机号或密码错误',
  noAccountYet: '这台电脑上还没有账号，请先点「注册」建立账号。',
  roleNeedsAdmin: '只有管理员可以调整账号权限',
  roleNeedsSuperadmin: '只有超级管理员可以调整账号权限',
  superadminNotGrantable: '超级管理员身份不能通过角色设置授予',
  accountNotFound: '没有找到该账号',
  superadminNotDemotable: '不能降低超级管理员权限',
  lastStaff: '当前设备至少需要保留一个工作人员账号',
  resetNeedsAdmin: '只有管理员可以重设密码',
  superadminResetRefused: '不能重设超级管理员的密码',
  noSelfSignIn: '该会员尚未设置自主登录',
} as const;

const MIN_PASSWORD_LENGTH = 8;

function tooShort(password: string): boolean {
  return Array.from(password).length < MIN_PASSWORD_LENGTH;
}

function currentOf(state: AuthState): Account | undefined {
  return state.currentAccountId === undefined ? undefined : state.accounts.find((a) => a.id === state.currentAccountId);
}

export async function getCurrentAccount(): Promise<Account | undefined> {
  return currentOf(await loadAuthState());
}

export async function listAccounts(): Promise<Account[]> {
  return (await loadAuthState()).accounts;
}

/** Registers and signs in. The first account on this computer is staff. */
export async function registerAccount(name: string, phone: string, password: string): Promise<Account> {
  const trimmedName = name.trim();
  if (!trimmedName) throw new Error(ACCOUNT_TEXTS.nameRequired);
  const normalized = normalizePhone(phone);
  if (!isValidPhone(normalized)) throw new Error(ACCOUNT_TEXTS.phoneInvalid);
  if (tooShort(password)) throw new Error(ACCOUNT_TEXTS.passwordTooShort);
  const state = await loadAuthState();
  if (state.accounts.some((a) => a.phone === normalized)) throw new Error(ACCOUNT_TEXTS.phoneTaken);
  const salt = newSalt();
  const account: Account = {
    id: crypto.randomUUID(),
    phone: normalized,
    name: trimmedName,
    role: state.accounts.length === 0 ? 'staff' : 'student',
    passwordHash: await hashPassword(password, salt),
    salt,
    createdAt: new Date().toISOString(),
  };
  await saveAuthState({ accounts: [...state.accounts, account], currentAccountId: account.id }, { cacheAfterFile: true });
  return account;
}

/** An unknown phone costs one full hash, like a wrong password, and gets the same message. */
export async function signIn(phone: string, password: string): Promise<Account> {
  const normalized = normalizePhone(phone);
  const state = await loadAuthState();
  const account = state.accounts.find((a) => a.phone === normalized && a.passwordHash && a.salt);
  const hash = await hashPassword(password, account?.salt ?? DUMMY_SALT);
  if (!account || !constantTimeEqual(hash, account.passwordHash ?? '')) {
    // a fresh install has no account at all: the way on is to register, not to retype
    const anyAccount = state.accounts.some((a) => a.passwordHash && a.salt);
    throw new Error(anyAccount ? ACCOUNT_TEXTS.badCredentials : ACCOUNT_TEXTS.noAccountYet);
  }
  await saveAuthState({ ...state, currentAccountId: account.id });
  return account;
}

export async function signOut(): Promise<void> {
  const { accounts } = await loadAuthState();
  await saveAuthState({ accounts });
}

export async function setAccountRole(accountId: string, role: Role): Promise<Account[]> {
  const state = await loadAuthState();
  const current = currentOf(state);
  if (!isAdmin(current)) throw new Error(ACCOUNT_TEXTS.roleNeedsAdmin);
  if (state.accounts.some((a) => a.role === 'superadmin') && current?.role !== 'superadmin') {
    throw new Error(ACCOUNT_TEXTS.roleNeedsSuperadmin);
  }
  if (role !== 'staff' && role !== 'student') throw new Error(ACCOUNT_TEXTS.superadminNotGrantable);
  const target = state.accounts.find((a) => a.id === accountId);
  if (!target) throw new Error(ACCOUNT_TEXTS.accountNotFound);
  if (target.role === 'superadmin') throw new Error(ACCOUNT_TEXTS.superadminNotDemotable);
  if (target.role === 'staff' && role === 'student' && state.accounts.filter(isAdmin).length <= 1) {
    throw new Error(ACCOUNT_TEXTS.lastStaff);
  }
  const accounts = state.accounts.map((a) => (a.id === accountId ? { ...a, role } : a));
  await saveAuthState({ ...state, accounts });
  return accounts;
}

/** Gives an account a new password with a new salt; whoever is signed in stays so. */
export async function resetAccountPassword(accountId: string, password: string): Promise<Account[]> {
  if (tooShort(password)) throw new Error(ACCOUNT_TEXTS.passwordTooShort);
  const state = await loadAuthState();
  const target = state.accounts.find((a) => a.id === accountId);
  if (!target) throw new Error(ACCOUNT_TEXTS.accountNotFound);
  const current = currentOf(state);
  if (!isAdmin(current)) throw new Error(ACCOUNT_TEXTS.resetNeedsAdmin);
  if (target.role === 'superadmin' && target.id !== current?.id) throw new Error(ACCOUNT_TEXTS.superadminResetRefused);
  if (!target.phone) throw new Error(ACCOUNT_TEXTS.noSelfSignIn);
  const salt = newSalt();
  const passwordHash = await hashPassword(password, salt);
  const accounts = state.accounts.map((a) => (a.id === accountId ? { ...a, passwordHash, salt } : a));
  await saveAuthState({ ...state, accounts });
  return accounts;
}
