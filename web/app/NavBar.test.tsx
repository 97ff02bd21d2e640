import { render, screen } from '@testing-library/react';
import AppHeader from './AppHeader';
import TopBar from './TopBar';
import type { FrameProps } from './navigation';
import { participant, teacher } from './testing/appFixtures';

const frame: FrameProps = {
  participants: [participant('p1', '小红', teacher.id)],
  selectedId: 'p1',
  selectParticipant: vi.fn(),
  account: { ...teacher, role: 'superadmin' },
  logout: vi.fn(),
  go: vi.fn(),
};

// Every shell view's bar is the one navigation bar, with the view's own items and texts in it.
describe.each([
  ['the header of members', () => <AppHeader {...frame} view="members" />, 'rhythm-app-header', ['Tempovia', '训练场景', '节拍评估', '训练对象', '账号管理', '退出登录']],
  ['the home bar', () => <TopBar {...frame} mode="home" back={vi.fn()} />, 'rp-top', ['训练对象', '账号与机构', '退出登录 · 王老师']],
  ['a page bar', () => <TopBar {...frame} mode="settings" back={vi.fn()} />, 'rp-top', ['‹ 返回']],
])('%s', (_name, bar, ownClass, buttons) => {
  it('is the shared navigation bar with its own items', () => {
    const { container } = render(bar());
    const headers = container.querySelectorAll('header');
    expect(headers).toHaveLength(1);
    expect(headers[0]).toHaveClass('cv-nav', ownClass);
    for (const name of buttons) expect(screen.getByRole('button', { name, hidden: true })).toBeInTheDocument();
    // on the bar itself (not in its drop-down menu) every button but the brand has the bar's one button style
    const plain = [...container.querySelectorAll('button')].filter(
      (b) => !b.matches('.cv-nav-button, .rhythm-brand') && b.closest('.rp-menu-list') === null,
    );
    expect(plain).toEqual([]);
  });
});
