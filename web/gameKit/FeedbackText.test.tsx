import { render } from '@testing-library/react';
import { FeedbackText } from './FeedbackText';

describe('FeedbackText', () => {
  it('puts the marker where the error lies and marks texts with an error', () => {
    const { container, rerender } = render(<FeedbackText text="PERFECT · 0 ms" tone="perfect" />);
    const strong = container.querySelector('strong.rp-fb');
    expect(strong).toHaveClass('perfect', 'with-meter');
    expect(strong).toHaveTextContent('完美');
    expect(container.querySelector<HTMLElement>('.rp-fb-marker')?.style.left).toBe('50%');
    rerender(<FeedbackText text="晚了 200 ms" tone="late" />);
    expect(container.querySelector<HTMLElement>('.rp-fb-marker')?.style.left).toBe('96%');
    rerender(<FeedbackText text="漏拍 · 连击中断" tone="miss" />);
    expect(container.querySelector('strong.rp-fb')).not.toHaveClass('with-meter');
    expect(container.querySelector('.rp-fb-meter')).toBeNull();
    expect(container).toHaveTextContent('漏拍');
  });
});
