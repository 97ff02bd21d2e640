import { render, screen } from '@testing-library/react';
import { ScoreCard } from './ScoreCard';
import { unifiedScoreForSession } from './unifiedScore';

const metrics = (accuracy: number, timingSdMs?: number) => ({ completed: 1, correct: 1, accuracy, medianReactionTime: 0, timingSdMs });

describe('ScoreCard', () => {
  it('shows the rounded total, the grade and the axes', () => {
    const { container } = render(
      <ScoreCard score={unifiedScoreForSession('rhythm', 'rhythm', metrics(85, 49), 5)} title="节拍命中" subtitle="60 秒 · 60 BPM" compact tone="dark" />,
    );
    expect(container.firstChild).toHaveClass('cv-score-card', 'cv-score-card-compact', 'cv-score-card-dark');
    expect(screen.getByText('90')).toBeInTheDocument();
    expect(screen.getByText('A')).toBeInTheDocument();
    expect(screen.getByText('优秀')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: '控制精度 85 分' })).toBeInTheDocument();
    expect(screen.getByRole('img', { name: '稳定性 94 分' })).toBeInTheDocument();
    expect(screen.getByText('本局无此项数据')).toBeInTheDocument();
    expect(container.querySelectorAll('.cv-score-axis-empty')).toHaveLength(1);
  });

  it('shows a dash and 数据不足 without data', () => {
    render(<ScoreCard score={unifiedScoreForSession('rhythm', 'x', metrics(NaN))} dataNote="数据说明" />);
    expect(screen.getByText('—', { selector: '.cv-score-total-value' })).toBeInTheDocument();
    expect(screen.getByText('数据不足')).toBeInTheDocument();
    expect(screen.getAllByText('本局无此项数据')).toHaveLength(3);
    expect(screen.getByText('数据说明')).toBeInTheDocument();
  });
});
