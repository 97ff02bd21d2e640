import type { Account, Role } from './authTypes';

const LABELS: Record<Role, string> = { student: '学员', staff: '管理员', superadmin: '超级管理员' };

export function roleLabel(role?: string | null): string {
  return role === 'staff' || role === 'superadmin' ? LABELS[role] : LABELS.student;
}

export function isAdmin(account?: Pick<Account, 'role'> | null): boolean {
  return account?.role === 'staff' || account?.role === 'superadmin';
}
