import { act, fireEvent, render, screen } from '@testing-library/react';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { defaultColorSettings, type ColorSettings } from './colorModel';
import { COLOR_CLOCK_ALERT, COLOR_STALL_ALERT, RhythmColorGame, type RhythmColorGameProps } from './RhythmColorGame';

vi.mock('./furCanvas', () => ({
  FUR_SIZE: 384,
  getFurCanvas: () => undefined,
  prepareFurCanvases: () => new Promise<void>(() => undefined),
}));

let installed: InstalledClock;
let clock: FakeClock;
let host: FakeHost | undefined;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => {
  host?.uninstall();
  host = undefined;
  installed.restore();
  localStorage.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

async function setup(config: Partial<ColorSettings> = {}, props: Partial<RhythmColorGameProps> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  const view = render(
    <RhythmColorGame
      config={{ ...defaultColorSettings, replaySeed: 5, ...config }}
      bpm={60}
      durationSeconds={10}
      soundMode="classic"
      musicVolume={100}
      effectsVolume={100}
      cancel={cancel}
      finish={finish}
      {...props}
    />,
  );
  const start = async () => {
    fireEvent.click(screen.getByRole('button', { name: '开始练习' }));
    await flush();
  };
  /** Moves the page and audio clocks, running a frame every 16 ms. */
  const run = (ms: number) => act(() => clock.run(ms));
  /** Round time now, for a round started at audio time 0. */
  const roundMs = (lead = 3) => (FakeAudioContext.last.currentTime - 0.4 - lead) * 1000;
  return { ...view, finish, cancel, start, run, roundMs };
}

const clickStarts = () => FakeAudioContext.last.oscillators().map((o) => +((o.startTime ?? 0) + 0.004).toFixed(3));

describe('RhythmColorGame clock and sound', () => {
  it('counts in with three clicks and sounds the drum on the beat', async () => {
    const game = await setup();
    await game.start();
    // clicks go on the clock one look-ahead (3 s) before they sound
    expect(clickStarts()).toEqual([1.05, 2.05]);
    expect(FakeAudioContext.last.options).toEqual({ latencyHint: 'interactive' });
    game.run(2500);
    expect(clickStarts()).toEqual([1.05, 2.05, 3.05, 4.05, 5.05]);
    expect(screen.getByLabelText('预备 2')).toBeInTheDocument();
    game.run(1500);
    expect(clickStarts()).toEqual([1.05, 2.05, 3.05, 4.05, 5.05, 6.05]);
    expect(screen.queryByLabelText(/预备/)).toBeNull();
  });

  it('has no count-in and no drum in the reaction task', async () => {
    const game = await setup({ task: 'reaction', feedbackSound: false });
    await game.start();
    expect(screen.queryByRole('dialog')).toBeNull();
    game.run(3000);
    expect(FakeAudioContext.last.oscillators()).toHaveLength(0);
    expect(game.roundMs(0)).toBeCloseTo(2600, 0);
    expect(screen.getByText(/已完成 2\/10/)).toBeInTheDocument();
  });

  it('pauses on a frame stall and continues from the last frame', async () => {
    const game = await setup();
    await game.start();
    game.run(5000);
    const before = game.roundMs();
    act(() => {
      clock.advance(600);
      clock.runFrames();
    });
    await flush();
    expect(screen.getByRole('dialog', { name: '练习已暂停' })).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(COLOR_STALL_ALERT);
    expect(FakeAudioContext.last.state).toBe('suspended');
    fireEvent.click(screen.getByRole('button', { name: '继续练习' }));
    await flush();
    game.run(16);
    // the beats counter follows the round clock, which skipped the stall
    expect(screen.getByText(/已完成 1\/10/)).toBeInTheDocument();
    expect(before).toBeLessThan(1700);
  });

  it.each<[string, () => void, number]>([
    ['the audio clock stands for 3 s', () => vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined), 3200],
    ['its audio stops by itself', () => FakeAudioContext.last.stopBySystem('suspended'), 16],
  ])('pauses with the clock message when %s, and plays on when continued', async (_name, cause, ms) => {
    const game = await setup();
    await game.start();
    game.run(2000);
    act(() => cause());
    game.run(ms);
    vi.restoreAllMocks();
    await flush();
    expect(screen.getByRole('alert')).toHaveTextContent(COLOR_CLOCK_ALERT);
    expect(screen.getByRole('dialog', { name: '练习已暂停' })).toBeInTheDocument();
    const before = game.roundMs();
    fireEvent.click(screen.getByRole('button', { name: '继续练习' }));
    await flush();
    game.run(500);
    expect(FakeAudioContext.last.state).toBe('running');
    expect(game.roundMs()).toBeGreaterThan(before + 400);
  });
});

describe('RhythmColorGame taps and results', () => {
  it('judges a tap on the beat at once and hands back screen trials', async () => {
    vi.spyOn(window, 'setTimeout');
    const game = await setup({}, { durationSeconds: 10 });
    await game.start();
    game.run(3400 + 650);
    fireEvent.click(screen.getByRole('button', { name: '拍击' }));
    expect(screen.getByText('Perfect', { selector: '.color-game-feedback *, .color-game-feedback' })).toBeInTheDocument();
    expect(screen.getByText('连续正确 1')).toBeInTheDocument();
    game.run(10000);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 700));
    });
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt, elapsed, seed] = game.finish.mock.calls[0];
    expect(trials).toHaveLength(10);
    expect(trials[0]).toMatchObject({ correct: true, inputSource: 'screen', feedbackKind: 'hit' });
    expect(trials[1]).toMatchObject({ correct: false, inputSource: 'none', feedbackKind: 'miss' });
    expect(typeof startedAt).toBe('string');
    expect(elapsed).toBe(10000);
    expect(seed).toBe(5);
  });

  it('records a Space key press as a screen tap', async () => {
    const game = await setup();
    await game.start();
    game.run(3400 + 650);
    // jsdom stamps events with its real clock; stamp them on the fake one.
    for (const type of ['keydown', 'keyup']) {
      const event = new KeyboardEvent(type, { code: 'Space', key: ' ', bubbles: true });
      Object.defineProperty(event, 'timeStamp', { value: performance.now() });
      fireEvent(window, event);
    }
    expect(screen.getByText('连续正确 1')).toBeInTheDocument();
  });

  it('leaves before the start and asks after it', async () => {
    const game = await setup();
    fireEvent.click(screen.getByRole('button', { name: '‹ 退出' }));
    expect(game.cancel).toHaveBeenCalledTimes(1);
    await game.start();
    game.run(500);
    fireEvent.click(screen.getByRole('button', { name: '‹ 退出' }));
    await flush();
    expect(screen.getByRole('dialog', { name: '结束本轮练习' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '结束并保存成绩' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '放弃本轮，返回设置' }));
    expect(game.cancel).toHaveBeenCalledTimes(2);
  });

  it('saves from the pause dialog without judging the cue in progress', async () => {
    const game = await setup({}, { durationSeconds: 0, config: { ...defaultColorSettings, replaySeed: 5, play: 'practice' } });
    await game.start();
    game.run(3400 + 2500);
    fireEvent.click(screen.getByRole('button', { name: 'Ⅱ 暂停' }));
    await flush();
    fireEvent.click(screen.getByRole('button', { name: '结束并保存成绩' }));
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 700));
    });
    expect(game.finish).toHaveBeenCalledTimes(1);
    expect(game.finish.mock.calls[0][0].map((t: { beatIndex: number }) => t.beatIndex)).toEqual([0, 1]);
  });

  it('never calls back once removed while saving', async () => {
    const game = await setup({}, { durationSeconds: 10 });
    await game.start();
    game.run(13400 + 150);
    game.unmount();
    await new Promise((resolve) => setTimeout(resolve, 700));
    expect(game.finish).not.toHaveBeenCalled();
    expect(game.cancel).not.toHaveBeenCalled();
    expect(FakeAudioContext.last.closed).toBe(true);
  });
});

describe('RhythmColorGame misses', () => {
  const footer = () => document.querySelector('.color-game-feedback')?.textContent ?? '';

  // Sync cues at 60 BPM with a 180 ms tolerance: cue k's drum beat falls at
  // 650 ms into its slot and its window closes 180 ms later (120 BPM: 150 ms).
  it.each<[string, number, number | null, number]>([
    ['keys at 60 BPM', 60, null, 150],
    ['keys at 120 BPM', 120, null, 150],
    ['a wrist sensor with 200 ms latency', 60, 200, 200 + 100 + 16],
  ])('shows an untapped cue as missed soon after its window closes: %s', async (_name, bpm, latency, bound) => {
    if (latency !== null) host = installFakeHost({ connect_motion_device: () => ({ connected: true, portName: 'p', deviceName: 'Band' }) });
    const game = await setup({}, { bpm });
    await game.start();
    const slot = 60000 / bpm;
    const tolerance = Math.min(180, 0.3 * slot);
    const roundZero = 400 + 3 * slot;
    const pageOf = (roundMs: number) => 1000 + roundZero + roundMs;
    game.run(pageOf(0.65 * slot) - clock.now);
    if (latency === null) fireEvent.click(screen.getByRole('button', { name: '拍击' }));
    else {
      game.run(latency);
      act(() => host?.emit('motion-tap', { peakUs: 1, latencyMs: latency }));
    }
    const closes = pageOf(1.65 * slot + tolerance);
    game.run(closes - clock.now);
    expect(footer()).not.toContain('漏拍了');
    let shownAt = Infinity;
    while (clock.now < closes + 400 && shownAt === Infinity) {
      game.run(16);
      if (footer().includes('漏拍了')) shownAt = clock.now;
    }
    expect(shownAt - closes).toBeLessThanOrEqual(bound);
  });

  it('shows a late tap after a shown miss, and judges the cue by it', async () => {
    const game = await setup();
    await game.start();
    // page 4400 is round time 0; cue 1's window closes at round time 1830
    game.run(4400 + 650 - clock.now);
    fireEvent.click(screen.getByRole('button', { name: '拍击' }));
    game.run(4400 + 1830 + 120 - clock.now);
    expect(footer()).toContain('漏拍了');
    game.run(4400 + 1960 - clock.now);
    fireEvent.click(screen.getByRole('button', { name: '拍击' }));
    expect(footer()).toContain('偏晚');
    game.run(10000);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 700));
    });
    expect(game.finish.mock.calls[0][0].slice(0, 2)).toMatchObject([
      { feedbackKind: 'hit', correct: true }, { feedbackKind: 'late', correct: false, timingErrorMs: 310 },
    ]);
  });
});

describe('RhythmColorGame two wrist sensors', () => {
  const wristTap = (deviceId: string, peakUs: number) => act(() => host?.emit('motion-tap', { deviceId, peakUs, latencyMs: 0 }));

  it.each([
    { name: 'no bindings', bindings: null, counted: false },
    { name: 'one sensor for both hands', bindings: { left: 'a', right: 'a' }, counted: false },
    { name: 'a sensor per hand', bindings: { left: 'a', right: 'b' }, counted: true },
  ])('takes wrist taps with $name', async ({ bindings, counted }) => {
    if (bindings) localStorage.setItem('cv-rhythm-dual-hand-bindings', JSON.stringify(bindings));
    host = installFakeHost({ connect_motion_device: () => ({ connected: false, portName: null, deviceName: null }) });
    const game = await setup({ input: 'sides' });
    await game.start();
    game.run(3400 + 650);
    wristTap('a', 100);
    wristTap('a', 100);
    const feedback = document.querySelector('.color-game-feedback')?.textContent ?? '';
    expect(feedback.includes('看清目标')).toBe(!counted);
  });
});
