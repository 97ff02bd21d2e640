import { render, screen } from '@testing-library/react';
import { ComboCounter } from './ComboCounter';

describe('ComboCounter', () => {
  it.each([
    [3, 'plain', false],
    [12, 'gold', false],
    [50, 'rainbow', true],
  ])('combo %s has tier %s', (combo, tier, mega) => {
    render(<ComboCounter combo={combo} />);
    const block = screen.getByLabelText(`连击 ${combo} 次`);
    expect(block).toHaveClass('rhythm-streak', tier);
    expect(block.classList.contains('mega')).toBe(mega);
  });
});
