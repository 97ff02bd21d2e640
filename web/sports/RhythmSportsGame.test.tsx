import { INPUT_GRACE_MS } from '../engine/inputHorizon';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { installFakeClock, type InstalledClock } from '../engine/testing/fakeClock';
import type { SportsStageProps } from './SportsStage';
import { RhythmSportsGame } from './RhythmSportsGame';

const stageProps: SportsStageProps[] = [];
vi.mock('./SportsStage', () => ({
  SportsStage: (props: SportsStageProps) => {
    stageProps.push(props);
    return <div data-testid="stage" />;
  },
}));

let installed: InstalledClock;
const lastStage = () => stageProps[stageProps.length - 1];

beforeEach(() => {
  stageProps.length = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  installed = installFakeClock();
});
afterEach(() => {
  installed.restore();
  vi.useRealTimers();
  localStorage.clear();
});

const settle = () => act(async () => {
  for (let i = 0; i < 8; i += 1) await Promise.resolve();
});

/** Mounts a round at 60 BPM and runs the count-in; returns the page time of beat k. */
async function startRound(sport: 'basketball' | 'soccer', startLevel = 1) {
  const finish = vi.fn();
  const cancel = vi.fn();
  render(
    <RhythmSportsGame sport={sport} startLevel={startLevel} bpm={60} durationSeconds={30} soundMode="classic" musicVolume={100} cancel={cancel} finish={finish} />,
  );
  expect(screen.getByText(sport === 'basketball' ? '投篮' : '足球射门')).toBeInTheDocument();
  expect(screen.getByText('3')).toBeInTheDocument();
  for (let i = 0; i < 3; i += 1) {
    act(() => {
      vi.advanceTimersByTime(800);
    });
  }
  await settle();
  const started = installed.clock.now;
  const beatAt = (k: number) => started + 800 + 3000 + k * 1000;
  const runTo = (time: number) => act(() => installed.clock.run(time - installed.clock.now));
  return { finish, cancel, beatAt, runTo };
}

/** A Space press stamped with the fake page clock (jsdom would stamp it with the real one). */
const pressSpace = () => act(() => {
  for (const type of ['keydown', 'keyup']) {
    const event = new KeyboardEvent(type, { code: 'Space', key: ' ', bubbles: true, cancelable: true });
    Object.defineProperty(event, 'timeStamp', { value: installed.clock.now });
    window.dispatchEvent(event);
  }
});

describe('ball sports round', () => {
  it('counts in 3-2-1 and then takes keys as shots', async () => {
    const { beatAt, runTo } = await startRound('basketball');
    expect(screen.queryByText('即将开始')).not.toBeInTheDocument();
    runTo(beatAt(0) - 5);
    pressSpace();
    expect(lastStage().events).toHaveLength(1);
    expect(lastStage().events[0]).toMatchObject({ kind: 'perfect', perfectWindow: 80, correctWindow: 150, intervalMs: 1000 });
    expect(screen.getByText('空心命中')).toBeInTheDocument();
  });

  it.each([
    ['basketball', 120, '右框滚进'],
    ['soccer', 120, '球进了'],
  ] as const)('%s: a far tap %i ms late still scores on level 1', async (sport, late, title) => {
    const { beatAt, runTo } = await startRound(sport);
    runTo(beatAt(0) + late);
    act(() => {
      fireEvent.click(screen.getByTestId('stage'));
    });
    expect(lastStage().events).toHaveLength(1);
    expect(lastStage().events[0]).toMatchObject({ kind: 'far', error: late });
    expect(screen.getByText(title)).toBeInTheDocument();
  });

  it('counts a click on the beat track as one tap', async () => {
    const { beatAt, runTo } = await startRound('soccer');
    runTo(beatAt(0));
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: '节拍射门区域' }));
    });
    expect(lastStage().events).toHaveLength(1);
    runTo(beatAt(1) - 400);
    expect(screen.queryByText('多拍了')).not.toBeInTheDocument();
  });

  it('shows a missed beat without a ball and flashes', async () => {
    const { beatAt, runTo } = await startRound('basketball');
    runTo(beatAt(0) + 520 + INPUT_GRACE_MS);
    expect(screen.getByText('漏拍')).toBeInTheDocument();
    expect(document.querySelector('.rhythm-miss-flash')).not.toBeNull();
    expect(lastStage().events).toHaveLength(0);
    act(() => {
      vi.advanceTimersByTime(900);
    });
    expect(screen.queryByText('漏拍')).not.toBeInTheDocument();
  });

  it('celebrates when the stage reports a perfect make', async () => {
    await startRound('basketball');
    expect(document.querySelector('.sports-fireworks')).toBeNull();
    act(() => lastStage().onBasketballScore!());
    expect(document.querySelectorAll('.sports-burst')).toHaveLength(3);
  });

  it('lets the pause overlay save only once a trial exists', async () => {
    const { beatAt, runTo, cancel } = await startRound('basketball');
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
    });
    expect(lastStage().paused).toBe(true);
    expect(screen.getByRole('button', { name: '结束并保存本次练习' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: '继续训练' }));
    await settle();
    runTo(beatAt(0));
    pressSpace();
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
    });
    expect(screen.getByRole('button', { name: '结束并保存本次练习' })).toBeEnabled();
    fireEvent.click(screen.getByRole('button', { name: '放弃本局并返回' }));
    expect(cancel).toHaveBeenCalled();
  });

  it('hands the stage the sport and, for football, the combo', async () => {
    const { beatAt, runTo } = await startRound('soccer');
    runTo(beatAt(0));
    pressSpace();
    runTo(beatAt(1));
    pressSpace();
    expect(lastStage().scene).toBe('soccer');
    expect(lastStage().combo).toBe(2);
    expect(document.querySelector('.rhythm-streak')).toBeNull();
  });
});
