import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import GuidedDualRhythmGame from './GuidedDualRhythmGame';

let installed: InstalledClock;
let clock: FakeClock;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => {
  installed.restore();
  localStorage.clear();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

async function setup(config: Partial<DualRhythmConfig> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  const view = render(
    <GuidedDualRhythmGame startLevel={1} bpm={60} durationSeconds={0} effectsVolume={100} config={{ ...defaultDualConfig, ...config }} cancel={cancel} finish={finish} />,
  );
  const press = async (name: string) => {
    fireEvent.click(screen.getByRole('button', { name }));
    await flush();
  };
  /** Plays a stage to its end: 4 lead-in beats plus its beats, and the miss grace. */
  const playThrough = (beats: number) => act(() => clock.run((4 + beats) * 1000 + 500));
  const root = () => view.container.firstElementChild as HTMLElement;
  return { ...view, finish, cancel, press, playThrough, root };
}

describe('GuidedDualRhythmGame', () => {
  it('explains the rhythm on the intro card', async () => {
    await setup({ leftNote: 'eighth', rightNote: 'eighthTriplet' });
    expect(screen.getByRole('heading', { name: '先看一遍，再跟着拍' })).toBeInTheDocument();
    expect(screen.getByText('左手 八分音符 · 右手 八分三连音')).toBeInTheDocument();
    const grid = screen.getByRole('list', { name: '每格时间相同，圆点表示等待，然后重复' });
    expect(within(grid).getAllByRole('listitem').map((c) => c.textContent)).toEqual(['1一起', '2·', '3右', '4左', '5右', '6·']);
    expect(within(screen.getByRole('list', { name: '带练进度' })).getByText('看示范')).toHaveAttribute('aria-current', 'step');
    expect(screen.getByRole('button', { name: '返回设置' })).toBeInTheDocument();
  });

  it('runs the stages in order and records the practice stages once', async () => {
    const game = await setup();
    await game.press('开始示范');
    expect(game.root()).toHaveAttribute('data-screen', 'playing');
    expect(screen.getByRole('heading', { name: '先看示范' })).toBeInTheDocument();
    await game.playThrough(4);
    expect(screen.getByRole('heading', { name: '现在试试左手' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '返回设置' })).toBeInTheDocument();

    await game.press('开始练左手');
    await act(() => clock.run(4000));
    fireEvent.click(screen.getByRole('button', { name: '左手拍击' }));
    await act(() => clock.run(8500));
    expect(screen.getByRole('heading', { name: '左手这一段结束' })).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('左手有几下没跟上，下一轮先看手掌抬起，落下时跟着拍。');
    expect(screen.getByRole('button', { name: '结束并保存' })).toBeInTheDocument();

    await game.press('继续练右手');
    fireEvent.click(screen.getByRole('button', { name: '结束这一段' }));
    await flush();
    expect(screen.getByRole('heading', { name: '右手这一段结束' })).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('这轮还没拍击，下一轮跟着手掌抬起、落下试一试。');

    await game.press('再练一遍');
    expect(game.root()).toHaveAttribute('data-stage', 'right');
    await game.playThrough(8);
    await game.press('试试双手一起');
    await game.playThrough(8);
    expect(game.root()).toHaveAttribute('data-stage', 'both');
    await game.press('完成练习');
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt] = game.finish.mock.calls[0];
    const rounds = [...new Set(trials.map((t: { guidanceStage: string; guidanceRound: number }) => `${t.guidanceStage}${t.guidanceRound}`))];
    expect(rounds).toEqual(['left2', 'right4', 'both5']);
    expect(trials).toHaveLength(8 + 16 + 24);
    expect(startedAt).toMatch(/^\d{4}-/);
    fireEvent.click(screen.getByRole('button', { name: '结束并保存' }));
    expect(game.finish).toHaveBeenCalledTimes(1);
  });

  it('cancels when leaving after the demonstration only', async () => {
    const game = await setup();
    await game.press('开始示范');
    await game.playThrough(4);
    await game.press('再看一遍');
    await game.playThrough(4);
    fireEvent.click(screen.getByRole('button', { name: '返回设置' }));
    expect(game.cancel).toHaveBeenCalledTimes(1);
    expect(game.finish).not.toHaveBeenCalled();
  });
});
