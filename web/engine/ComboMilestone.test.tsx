import { act, render, screen } from '@testing-library/react';
import { ComboMilestone } from './ComboMilestone';
import * as chime from './comboChime';

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(chime, 'playComboChime').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ComboMilestone', () => {
  it.each([[10, '漂亮'], [20, '太稳了'], [30, '节奏大师'], [50, '无敌'], [100, '传奇']])(
    'rising to %i shows "连击 · %s" with a chime for 1.3 s', (combo, label) => {
      const { rerender } = render(<ComboMilestone combo={combo - 1} />);
      rerender(<ComboMilestone combo={combo} />);
      const popup = screen.getByRole('status');
      expect(popup).toHaveClass('rcm', `rcm-${combo}`);
      expect(popup).toHaveTextContent(`${combo}连击 · ${label}`);
      expect(chime.playComboChime).toHaveBeenCalledWith(combo);
      act(() => vi.advanceTimersByTime(1300));
      expect(screen.queryByRole('status')).toBeNull();
    },
  );

  it('shows nothing at 15, and 10 again after the combo broke', () => {
    const { rerender } = render(<ComboMilestone combo={14} />);
    rerender(<ComboMilestone combo={15} />);
    expect(screen.queryByRole('status')).toBeNull();
    rerender(<ComboMilestone combo={10} />);
    expect(screen.queryByRole('status')).toBeNull();
    rerender(<ComboMilestone combo={12} />);
    rerender(<ComboMilestone combo={0} />);
    for (let c = 1; c <= 10; c += 1) rerender(<ComboMilestone combo={c} />);
    expect(screen.getByRole('status')).toHaveTextContent('10');
  });

  it('keeps the pop-up when the combo changes before its timer', () => {
    const { rerender } = render(<ComboMilestone combo={9} />);
    rerender(<ComboMilestone combo={10} />);
    rerender(<ComboMilestone combo={11} />);
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.getByRole('status')).toHaveClass('rcm-10');
  });
});
