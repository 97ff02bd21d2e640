import { fireEvent, render, screen } from '@testing-library/react';
import { LevelMap } from './LevelMap';

describe('LevelMap', () => {
  it('locks the levels above the unlocked one and selects open ones', () => {
    const onSelect = vi.fn();
    render(<LevelMap stars={[3, 1, 0, 0, 0, 0, 0, 0, 0, 0]} unlocked={3} selected={2} onSelect={onSelect} />);
    expect(screen.getByText('★ 4 / 30')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '第 1 关，3 颗星' })).toHaveClass('full');
    expect(screen.getByRole('button', { name: '第 2 关，1 颗星' })).toHaveClass('selected');
    const locked = screen.getByRole('button', { name: '第 4 关，未解锁' });
    expect(locked).toBeDisabled();
    expect(locked).toHaveTextContent('🔒');
    fireEvent.click(screen.getByRole('button', { name: '第 3 关，0 颗星' }));
    expect(onSelect).toHaveBeenCalledWith(3);
    expect(screen.getByText('第 2 关 · 60 BPM · 初级 · 30 秒')).toBeInTheDocument();
  });
});
