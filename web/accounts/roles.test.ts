import { isAdmin, roleLabel } from './roles';
import type { Role } from './authTypes';

describe('roles', () => {
  it.each([
    ['student', '学员', false],
    ['staff', '管理员', true],
    ['superadmin', '超级管理员', true],
    ['teacher', '学员', false],
    [undefined, '学员', false],
  ])('%s → %s, admin %s', (role, label, admin) => {
    expect(roleLabel(role)).toBe(label);
    expect(isAdmin(role === undefined ? undefined : { role: role as Role })).toBe(admin);
  });

  it('counts nobody as no administrator', () => {
    expect(isAdmin(null)).toBe(false);
    expect(isAdmin(undefined)).toBe(false);
  });
});
