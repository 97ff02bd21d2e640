import { render, screen } from '@testing-library/react';
import { LeadInCountdown } from './LeadInCountdown';

describe('LeadInCountdown', () => {
  it('shows the number and nothing at 0', () => {
    const { container, rerender } = render(<LeadInCountdown count={2} />);
    expect(screen.getByLabelText('预备 2')).toHaveClass('rhythm-lead-in');
    rerender(<LeadInCountdown count={0} />);
    expect(container).toBeEmptyDOMElement();
  });
});
