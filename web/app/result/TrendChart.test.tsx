import { render, screen } from '@testing-library/react';
import { TrendChart } from './TrendChart';

const points = (...values: number[]) => values.map((value, i) => ({ at: `2026-03-0${i + 1}T08:00:00.000Z`, value }));

describe('TrendChart', () => {
  it.each([
    [points(42), '%', '42%'],
    [points(38), 'ms', '38 ms'],
    [[], 'ms', '—'],
  ])('shows the empty panel for fewer than two points (%o %s)', (pts, unit, text) => {
    const { container } = render(<TrendChart points={pts} unit={unit} higherBetter={false} />);
    expect(container.querySelector('svg')).toBeNull();
    expect(container).toHaveTextContent(text);
    expect(container).toHaveTextContent('这是这个游戏的第一次记录，再练一次就能看到趋势');
  });

  it('takes an empty text of its own', () => {
    render(<TrendChart points={[]} unit="%" higherBetter emptyText="完成两次节拍类训练后，这里显示阶段变化" />);
    expect(screen.getByText('完成两次节拍类训练后，这里显示阶段变化')).toBeInTheDocument();
  });

  it('draws the line, grid labels, the best point and the bubble on the last point', () => {
    const { container } = render(<TrendChart points={points(40, 20, 35, 30)} unit="ms" higherBetter={false} />);
    const chart = screen.getByRole('img', { name: '同一游戏历史趋势' });
    const texts = [...chart.querySelectorAll('text')].map((t) => t.textContent);
    expect(texts.slice(0, 4)).toEqual(['46ms', '36ms', '26ms', '16ms']);
    expect(texts).toContain('30ms');
    expect(texts.slice(-3)).toEqual(['3/1', '3/2', '本次']);
    const best = container.querySelector('.rs-trend-best');
    expect(best?.getAttribute('cx')).toBe('370');
    expect(container.querySelectorAll('circle')).toHaveLength(4);
    expect(container.querySelector('.rs-trend-last')?.getAttribute('r')).toBe('12');
  });

  it('highlights no point when all values are equal, and uses labelOf', () => {
    const { container } = render(
      <TrendChart points={points(50, 50, 50)} unit="%" higherBetter labelOf={(i, last) => (last ? 'L' : `#${i}`)} />,
    );
    expect(container.querySelector('.rs-trend-best')).toBeNull();
    const texts = [...container.querySelectorAll('text')].map((t) => t.textContent);
    expect(texts.slice(0, 4)).toEqual(['54%', '52%', '50%', '48%']);
    expect(texts.slice(-3)).toEqual(['#0', '#1', 'L']);
  });
});
