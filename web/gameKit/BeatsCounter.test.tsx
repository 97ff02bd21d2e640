import { render, screen } from '@testing-library/react';
import { BeatsCounter } from './BeatsCounter';

describe('BeatsCounter', () => {
  it('labels the remaining and done beats of a timed round', () => {
    render(<BeatsCounter done={65} total={60} className="extra" />);
    const counter = screen.getByLabelText('剩余 0 拍，已完成 60 拍');
    expect(counter).toHaveClass('rp-beats', 'extra');
    expect(counter).toHaveTextContent('已完成 60/60');
  });
  it('counts up in an open-ended round', () => {
    render(<BeatsCounter done={12} total={null} />);
    expect(screen.getByLabelText('第 12 拍')).toHaveTextContent('第12拍');
  });
});
