import { INPUT_GRACE_MS } from '../../engine/inputHorizon';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { EngineGameProps } from '../../gameKit/gameProps';
import { AUDIO_OUTPUT_OFFSET_MS } from '../../engine/rhythmTiming';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import type { ShootingStageProps } from './ShootingStage';
import RhythmShootingGame from './RhythmShootingGame';

const stage = vi.hoisted(() => ({ props: null as null | ShootingStageProps }));

vi.mock('./ShootingStage', () => ({
  ShootingStage: (props: ShootingStageProps) => {
    stage.props = props;
    return <div data-testid="stage" />;
  },
}));

// The kit's feedback shows a title and a meter; here the whole text is what matters.
vi.mock('../../gameKit', async (original) => ({
  ...(await original<typeof import('../../gameKit')>()),
  FeedbackText: ({ text, tone }: { text: string; tone: string }) => <output data-tone={tone}>{text}</output>,
}));

let installed: InstalledClock;
let clock: FakeClock;
const START = 1000;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  installed = installFakeClock();
  clock = installed.clock;
  clock.now = START;
  stage.props = null;
});
afterEach(() => {
  installed.restore();
  vi.useRealTimers();
  localStorage.clear();
});

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

/** A round, 60 BPM unless told, counted in and started; beat k is heard at beatAt(k). */
async function setup(overrides: Partial<EngineGameProps> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  const props: EngineGameProps = {
    startLevel: 2, bpm: 60, durationSeconds: 30, soundMode: 'classic', musicVolume: 100, effectsVolume: 100,
    scene: 'cannon', cancel, finish, ...overrides,
  };
  const view = render(<RhythmShootingGame {...props} />);
  const countdownText = view.container.textContent;
  for (let step = 0; step < 3; step += 1) {
    await act(async () => {
      vi.advanceTimersByTime(800);
    });
  }
  await settle();
  const b = 60000 / props.bpm;
  const beatAt = (k: number) => START + 800 + (3 + k) * b;
  /** Moves the page clock and the timers together to page time `at`, running frames. */
  const runTo = (at: number) =>
    act(() => {
      while (clock.now < at) {
        const step = Math.min(10, at - clock.now);
        clock.tick(step);
        vi.advanceTimersByTime(step);
      }
    });
  /** A click on the beat track `offset` ms from beat k, as the engine will hear it. */
  const tapAt = (k: number, offset: number) => {
    runTo(beatAt(k) + offset + AUDIO_OUTPUT_OFFSET_MS);
    fireEvent.click(screen.getByRole('button', { name: /节拍发射区域$/ }));
  };
  const wait = (ms: number) => runTo(clock.now + ms);
  const feedback = () => view.container.querySelector('output');
  return { ...view, finish, cancel, beatAt, runTo, tapAt, wait, feedback, countdownText };
}

const effectsContexts = () => FakeAudioContext.instances.slice(1);

describe('RhythmShootingGame', () => {
  it.each([
    ['cannon', '大炮射击'],
    ['paintball', '彩弹射击'],
  ] as const)('counts the %s round in with its name, then shows the range', async (scene, name) => {
    const { container, countdownText } = await setup({ scene });
    expect(countdownText).toContain(name);
    expect(countdownText).toContain('即将开始');
    expect(container.querySelector(`.training-screen.rhythm-shooting.${scene}`)).not.toBeNull();
    expect(screen.getByRole('button', { name: `${name}节拍发射区域` })).toBeInTheDocument();
    expect(stage.props).toMatchObject({ scene, intervalMs: 1000, paused: false, events: [] });
  });

  it('shows a perfect cannon shot leaving, then landing 620 ms later with the combo, hidden 900 ms after', async () => {
    // Slow enough that the next beat is not missed before the result goes.
    const { tapAt, feedback, wait } = await setup({ bpm: 40 });
    for (let k = 0; k < 4; k += 1) tapAt(k, 0);
    tapAt(4, 12);
    expect(stage.props!.events.at(-1)).toMatchObject({ kind: 'perfect', error: 12, index: 4 });
    expect(feedback()).toHaveTextContent('炮弹发射 · +12 ms');
    expect(feedback()!.dataset.tone).toBe('shot');
    wait(619);
    expect(feedback()).toHaveTextContent('炮弹发射 · +12 ms');
    wait(1);
    expect(feedback()).toHaveTextContent('正中靶心 · +12 ms · ×5');
    expect(feedback()!.dataset.tone).toBe('perfect');
    wait(899);
    expect(feedback()).not.toBeNull();
    wait(1);
    expect(feedback()).toBeNull();
  });

  it('drops the pending landing text of a perfect shot when an extra tap follows', async () => {
    const { tapAt, feedback, wait } = await setup();
    tapAt(0, 0);
    tapAt(0, 100);
    expect(feedback()).toHaveTextContent('多拍了 · 连击中断');
    wait(700);
    expect(feedback()).toBeNull();
    wait(200);
    expect(feedback()).toBeNull();
  });

  it('shows a shot 230 ms early as a miss at once for 1300 ms, and still hands the shot to the stage', async () => {
    const { tapAt, feedback, wait } = await setup();
    tapAt(0, -230);
    expect(feedback()).toHaveTextContent(/^提前发射 · 目标未到中线 230 ms$/);
    expect(feedback()!.dataset.tone).toBe('miss');
    expect(stage.props!.events).toEqual([expect.objectContaining({ kind: 'miss', error: -230, index: 0 })]);
    wait(1299);
    expect(feedback()).not.toBeNull();
    wait(1);
    expect(feedback()).toBeNull();
  });

  it('sounds an extra tap and flashes red, but fires nothing and records nothing', async () => {
    const { tapAt, feedback, container, finish } = await setup({ durationSeconds: 1 });
    tapAt(0, 0);
    const sourcesAfterShot = effectsContexts()[0].sources.length;
    tapAt(0, 200);
    expect(feedback()).toHaveTextContent('多拍了 · 连击中断');
    expect(container.querySelector('.rhythm-shooting-miss-flash')).not.toBeNull();
    expect(stage.props!.events).toHaveLength(1);
    expect(effectsContexts()[0].sources.length).toBeGreaterThan(sourcesAfterShot);
    act(() => clock.run(3000));
    expect(finish).toHaveBeenCalledTimes(1);
    expect(finish.mock.calls[0][0]).toHaveLength(1);
  });

  it('shows a missed beat for 900 ms with a red flash', async () => {
    const { beatAt, runTo, feedback, container, wait } = await setup();
    runTo(beatAt(0) + 520 + INPUT_GRACE_MS);
    expect(feedback()).toHaveTextContent('漏拍 · 连击中断');
    expect(container.querySelector('.rhythm-shooting-miss-flash')).not.toBeNull();
    expect(stage.props!.events).toHaveLength(0);
    wait(880);
    expect(feedback()).toBeNull();
  });

  it('opens no effects output when the effects volume is 0', async () => {
    const { tapAt } = await setup({ effectsVolume: 0 });
    tapAt(0, 0);
    act(() => stage.props!.onTargetKnockedDown(true));
    expect(effectsContexts()).toHaveLength(0);
  });

  it('plays the knock-down only once an effects output is open, and closes it on unmount', async () => {
    const { tapAt, unmount } = await setup({ effectsVolume: 200 });
    act(() => stage.props!.onTargetKnockedDown(false));
    expect(effectsContexts()).toHaveLength(0);
    tapAt(0, 0);
    const context = effectsContexts()[0];
    const before = context.oscillators().length;
    act(() => stage.props!.onTargetKnockedDown(true));
    // Four bell partials, the thud and the three-note chime.
    expect(context.oscillators().length - before).toBe(8);
    expect(context.oscillators()[before].gainNode!.gain.peak).toBeCloseTo(0.68, 9);
    unmount();
    expect(context.closed).toBe(true);
  });

  it('makes one tap of one click on the beat track, and taps on a click anywhere on the range', async () => {
    const { beatAt, runTo, container } = await setup();
    runTo(beatAt(0));
    fireEvent.click(screen.getByRole('button', { name: '大炮射击节拍发射区域' }));
    expect(stage.props!.events).toHaveLength(1);
    runTo(beatAt(1));
    fireEvent.click(container.querySelector('main')!);
    expect(stage.props!.events).toHaveLength(2);
  });

  it('feeds the stage the beat position and pauses it with the round', async () => {
    const { beatAt, runTo } = await setup();
    runTo(beatAt(2) + 250);
    expect(stage.props!.progress).toBeCloseTo(2.25, 1);
    fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
    await settle();
    expect(stage.props!.paused).toBe(true);
    expect(screen.getByText('休息一下')).toBeInTheDocument();
  });

  it('discards the round from the pause dialog', async () => {
    const { cancel, finish } = await setup();
    fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '放弃本局并返回' }));
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(finish).not.toHaveBeenCalled();
  });
});
