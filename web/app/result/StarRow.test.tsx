import { render, screen } from '@testing-library/react';
import { StarRow } from './StarRow';

it.each([0, 2, 3])('lights %i of three stars', (count) => {
  const { container } = render(<StarRow count={count} size="card" />);
  expect(screen.getByRole('img', { name: `${count} 颗星` })).toHaveClass('rs-stars', 'card');
  expect(container.querySelectorAll('.rs-star')).toHaveLength(3);
  expect(container.querySelectorAll('.rs-star.lit')).toHaveLength(count);
});
