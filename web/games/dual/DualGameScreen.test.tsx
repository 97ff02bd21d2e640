import { render, screen, within } from '@testing-library/react';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { DualRound, type DualRoundSetup } from './dualRound';
import { DualGameScreen } from './DualGameScreen';

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });

function show(position: number, setup: Partial<DualRoundSetup> = {}, prepare: (round: DualRound) => void = () => undefined) {
  const round = new DualRound({ config: config(), bpm: 60, startLevel: 2, durationSeconds: 8, ...setup });
  prepare(round);
  render(
    <DualGameScreen
      round={round}
      position={position}
      config={setup.config ?? config()}
      guideStage={setup.guideStage}
      alert=""
      keys={{ left: 'KeyA', right: 'KeyL' }}
      pedals={{ left: 'F19', right: 'F20' }}
      onExit={() => undefined}
      tapHandlers={() => ({ onPointerDown: () => undefined, onClick: () => undefined })}
    />,
  );
  return round;
}

const lane = (name: string) => screen.getByLabelText(`${name}音符轨道`);

describe('DualGameScreen', () => {
  it.each([[-4, '预备 4'], [-2.5, '预备 3'], [-0.01, '预备 1']])('counts in at %d', (position, text) => {
    show(position);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it('cues both hands together and marks both panels ready', () => {
    show(0.6);
    expect(screen.getByText('一起拍')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '左手拍击' })).toHaveClass('ready');
    expect(screen.getByRole('button', { name: '右手拍击' })).toHaveClass('ready');
    expect(document.querySelector('.dual-together')).not.toBeNull();
    expect(screen.getByRole('button', { name: '左手拍击' })).toHaveTextContent('A／左踏板');
  });

  it('reports the end of the notes', () => {
    show(7.9);
    expect(screen.getByText('这一段完成')).toBeInTheDocument();
  });

  it('lets the system show the right hand in the left stage', () => {
    show(0.3, { guideStage: 'left', durationSeconds: 0 });
    expect(screen.getByRole('heading', { name: '只练左手' })).toBeInTheDocument();
    expect(screen.getByText('右手交给系统，左手落到横线时拍。')).toBeInTheDocument();
    const right = screen.getByRole('button', { name: '右手系统示范' });
    expect(right).toBeDisabled();
    expect(right.querySelector('.dual-palm')).toHaveAttribute('data-phase', 'drop');
    expect(within(lane('右手')).getAllByLabelText('系统音符').length).toBeGreaterThan(0);
    expect(screen.queryByText(/连击/)).toBeNull();
    expect(screen.getByRole('button', { name: '结束这一段' })).toBeInTheDocument();
  });

  it('marks hits and misses outside the guided stages', () => {
    show(0.5, {}, (round) => {
      round.tap({ hand: 'left', time: 0, position: 0.01, pageTimeOfBeat: () => 0 });
      round.collectMisses(1, 0, () => 0);
    });
    expect(within(lane('左手')).getByLabelText('已命中')).toHaveTextContent('✓');
    expect(within(lane('右手')).getAllByLabelText('漏拍')[0]).toHaveTextContent('×');
    expect(screen.getByText('准确')).toBeInTheDocument();
  });

  it.each([
    ['sixteenth', 4, '9.2px'], ['quarter', 4, '30px'],
  ])('sizes %s notes for a 320 px track', (note, _perBeat, height) => {
    show(0, { config: config({ leftNote: note }) });
    expect(within(lane('左手')).getAllByLabelText('待拍音符')[0].style.height).toBe(height);
  });

  it('shows the beat number without a total in an unlimited round', () => {
    show(12.4, { durationSeconds: 0 });
    expect(screen.getByLabelText('第 12 拍')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '完成训练' })).toBeInTheDocument();
  });
});
