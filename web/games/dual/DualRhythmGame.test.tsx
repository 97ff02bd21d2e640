import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ClockContext } from '../../engine/audioClock';
import { LOOK_AHEAD_SECONDS } from '../../engine/beatLoop';
import { DUAL_HAND_BINDINGS_KEY } from '../../engine/dualRhythmDeviceBindings';
import { WIRELESS_BUTTON_KEY } from '../../engine/keyBindings';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import DualRhythmGame, { type DualRhythmGameProps } from './DualRhythmGame';
import { DUAL_AUDIO_ALERT, DUAL_CLOCK_ALERT } from './DualGameScreen';
import { MISS_FEEDBACK } from './dualRound';

/** Moves the shared clock mapping by this much more at every reading, when set. */
const clockShift = vi.hoisted(() => ({ msPerReading: 0, readings: 0 }));
vi.mock('../../engine/audioClock', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../engine/audioClock')>();
  const readAudioClock = (...args: Parameters<typeof actual.readAudioClock>) => {
    const mapping = actual.readAudioClock(...args);
    clockShift.readings += 1;
    const shift = (clockShift.msPerReading * clockShift.readings) / 1000;
    return { source: mapping.source, toAudio: (t: number) => mapping.toAudio(t) + shift, toPage: (s: number) => mapping.toPage(s - shift) };
  };
  return {
    ...actual,
    readAudioClock,
    perfToAudioTime: (context: ClockContext, t: number, now?: number) => readAudioClock(context, now).toAudio(t),
    audioToPerfTime: (context: ClockContext, s: number, now?: number) => readAudioClock(context, now).toPage(s),
  };
});

let installed: InstalledClock;
let clock: FakeClock;
let host: FakeHost | undefined;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => {
  clockShift.msPerReading = 0;
  host?.uninstall();
  host = undefined;
  installed.restore();
  localStorage.clear();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, practiceMode: 'free', ...fields });

/** At 60 BPM with the audio starting at once, beat b is heard at page time 5000 + 1000 b. */
async function setup(props: Partial<DualRhythmGameProps> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  const view = render(
    <DualRhythmGame startLevel={2} bpm={60} durationSeconds={4} effectsVolume={100} config={config()} cancel={cancel} finish={finish} {...props} />,
  );
  await flush();
  const runTo = (pageMs: number) => act(() => clock.run(pageMs - clock.now));
  /** A key press stamped with the page clock, released at once. */
  const key = (code: string) =>
    act(() => {
      const down = new KeyboardEvent('keydown', { code, bubbles: true, cancelable: true });
      Object.defineProperty(down, 'timeStamp', { value: clock.now });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { code, bubbles: true }));
    });
  return { ...view, finish, cancel, runTo, key };
}

describe('DualRhythmGame', () => {
  it('counts in, grades key taps and hands back every note once at the end', async () => {
    const game = await setup();
    expect(screen.getByText('预备 4')).toBeInTheDocument();
    await game.runTo(2600);
    expect(screen.getByText('预备 3')).toBeInTheDocument();
    await game.runTo(5070);
    await game.key('KeyA');
    expect(screen.getByText('晚了 70 ms')).toBeInTheDocument();
    expect(screen.getByText('连击 1')).toBeInTheDocument();
    expect(screen.getByText('右手拍')).toBeInTheDocument();
    await game.runTo(5600);
    expect(screen.getByText('一起拍')).toBeInTheDocument();
    await game.runTo(9500);
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt] = game.finish.mock.calls[0];
    expect(trials).toHaveLength(12);
    expect(trials[0]).toMatchObject({ hand: 'left', correct: true, timingErrorMs: 70, inputSource: 'screen', expectedAtMs: 5000 });
    expect(trials.filter((t: { inputSource: string }) => t.inputSource === 'none')).toHaveLength(11);
    expect(startedAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    await game.runTo(12000);
    expect(game.finish).toHaveBeenCalledTimes(1);
  });

  it('plays three lead-in kicks, then every note of both hands on time', async () => {
    await setup();
    const context = FakeAudioContext.last;
    expect(context.options).toEqual({ latencyHint: 'interactive' });
    await act(() => clock.run(4400));
    // Each voice starts a few milliseconds before its onset; notes go on the clock one look-ahead ahead.
    const onsets = new Set(context.sources.map((s) => Math.round(((s.startTime ?? 0) + 0.004) * 1000)));
    expect([...onsets]).toEqual([1000, 2000, 3000, 4000, 4500, 5000, 5500, 6000, 6500, 7000]);
    expect(Math.max(...onsets)).toBeLessThanOrEqual(4400 + LOOK_AHEAD_SECONDS * 1000);
  });

  it('shows the alert and leaves through cancel when the audio cannot start', async () => {
    FakeAudioContext.nextResume = ['fail'];
    const game = await setup();
    expect(screen.getByRole('alert')).toHaveTextContent(DUAL_AUDIO_ALERT);
    expect(screen.getByRole('button', { name: '左手拍击' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: '退出训练' }));
    expect(game.cancel).toHaveBeenCalled();
    expect(game.finish).not.toHaveBeenCalled();
  });

  it('hands back the trials so far from an unlimited round', async () => {
    const game = await setup({ durationSeconds: 0 });
    await game.runTo(5000);
    // jsdom has no PointerEvent; a mouse event of that type carries the button.
    fireEvent(screen.getByRole('button', { name: '右手拍击' }), new MouseEvent('pointerdown', { bubbles: true, cancelable: true, button: 0 }));
    await game.runTo(20100);
    expect(game.finish).not.toHaveBeenCalled();
    expect(screen.getByLabelText('第 15 拍')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '完成训练' }));
    expect(game.finish).toHaveBeenCalledTimes(1);
    expect(game.finish.mock.calls[0][0][0]).toMatchObject({ hand: 'right', correct: true, timingErrorMs: 0 });
  });

  it('takes two fingers on the two pads at once as a tap of each hand', async () => {
    const game = await setup();
    await game.runTo(5000);
    // jsdom has no PointerEvent: a plain event carries the second finger's fields.
    const finger = (pointerId: number, isPrimary: boolean) =>
      Object.assign(new Event('pointerdown', { bubbles: true, cancelable: true }), { button: 0, pointerId, isPrimary });
    fireEvent(screen.getByRole('button', { name: '左手拍击' }), finger(1, true));
    fireEvent(screen.getByRole('button', { name: '右手拍击' }), finger(2, false));
    await game.runTo(9500);
    const taps = game.finish.mock.calls[0][0].filter((t: { inputSource: string }) => t.inputSource !== 'none');
    expect(taps.map((t: { hand: string; correct: boolean; timingErrorMs: number }) => [t.hand, t.correct, t.timingErrorMs]))
      .toEqual([['left', true, 0], ['right', true, 0]]);
  });

  it('lets the system play the other hand in a practice stage', async () => {
    const game = await setup({ guideStage: 'left', guideRound: 2, durationSeconds: 8 });
    expect(screen.getByRole('heading', { name: '只练左手' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '右手系统示范' })).toBeDisabled();
    await game.runTo(5000);
    await game.key('KeyL');
    await game.key('KeyA');
    await game.runTo(20000);
    const trials = game.finish.mock.calls[0][0];
    expect(trials.every((t: { hand: string }) => t.hand === 'left')).toBe(true);
    expect(trials).toHaveLength(8);
    expect(trials[0]).toMatchObject({ correct: true, guidanceStage: 'left', guidanceRound: 2 });
  });

  it('ends a demonstration with no trials', async () => {
    const game = await setup({ guideStage: 'demo', guideRound: 1 });
    expect(screen.getByRole('button', { name: '结束示范' })).toBeInTheDocument();
    await game.runTo(20000);
    expect(game.finish).toHaveBeenCalledWith([], expect.any(String));
  });

  it('sounds a tap before the first beat without recording it', async () => {
    const game = await setup({ config: config({ tapSoundEnabled: true }) });
    await game.runTo(4700);
    const before = FakeAudioContext.last.sources.length;
    await game.key('KeyA');
    expect(FakeAudioContext.last.sources.length).toBeGreaterThan(before);
    await game.runTo(9500);
    expect(game.finish.mock.calls[0][0].every((t: { inputSource: string }) => t.inputSource === 'none')).toBe(true);
  });

  it('stays silent at volume 0 but still scores', async () => {
    const game = await setup({ effectsVolume: 0, config: config({ tapSoundEnabled: true }) });
    await game.runTo(5000);
    await game.key('KeyA');
    expect(FakeAudioContext.last.sources).toHaveLength(0);
    expect(screen.getByText('准确')).toBeInTheDocument();
  });

  it('stops its sounds and closes its audio when closed', async () => {
    const game = await setup();
    await game.runTo(5200);
    const context = FakeAudioContext.last;
    game.unmount();
    expect(context.closed).toBe(true);
    expect(context.sources.filter((s) => s.startTime !== null && s.startTime > 5.2).every((s) => s.stopCalls > 0)).toBe(true);
  });
});

describe('timing that holds', () => {
  it('keeps a note for a tap queued behind a 2 s stall', async () => {
    const game = await setup();
    await game.runTo(4900);
    act(() => clock.advance(2000));
    act(() => clock.runFrames());
    act(() => {
      const down = new KeyboardEvent('keydown', { code: 'KeyA', bubbles: true, cancelable: true });
      Object.defineProperty(down, 'timeStamp', { value: 5000 });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'KeyA', bubbles: true }));
    });
    await game.runTo(9500);
    const [trials] = game.finish.mock.calls[0];
    expect(trials[0]).toMatchObject({ hand: 'left', correct: true, timingErrorMs: 0, expectedAtMs: 5000, tapAtMs: 5000 });
  });

  it('stores a hit whose error agrees with its own times while the clock moves', async () => {
    const game = await setup();
    await game.runTo(5040);
    clockShift.msPerReading = 30;
    clockShift.readings = 0;
    await game.key('KeyA');
    clockShift.msPerReading = 0;
    await game.runTo(9500);
    const [[hit]] = game.finish.mock.calls[0];
    expect(hit).toMatchObject({ hand: 'left', correct: true });
    expect(Math.abs(hit.timingErrorMs - (hit.tapAtMs - hit.expectedAtMs))).toBeLessThanOrEqual(1);
  });

  it('stops with the clock message at once when its audio stops by itself, and grades nothing after', async () => {
    const game = await setup({ durationSeconds: 0 });
    await game.runTo(4900);
    act(() => FakeAudioContext.last.stopBySystem('suspended'));
    expect(screen.getByRole('alert')).toHaveTextContent(DUAL_CLOCK_ALERT);
    await game.key('KeyA');
    fireEvent.click(screen.getByRole('button', { name: '完成训练' }));
    expect(game.finish.mock.calls[0][0]).toEqual([]);
  });

  it('stops with a message when its audio clock stands for 3 s', async () => {
    await setup();
    const advance = vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined);
    act(() => clock.run(3200));
    expect(screen.getByRole('alert')).toHaveTextContent(DUAL_CLOCK_ALERT);
    advance.mockRestore();
  });
});

describe('misses', () => {
  // Right-hand eighths at 60 BPM: the note at beat 0.5 is heard at page 5500 and its window closes 150 ms later.
  it.each<[string, number | null, number]>([
    ['keys', null, 150],
    ['a wrist sensor with 200 ms latency', 200, 200 + 100 + 16],
  ])('shows a missed note soon after its window closes: %s', async (_name, latency, bound) => {
    if (latency !== null) {
      host = installFakeHost();
      localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: 'AA', right: 'BB' }));
    }
    const game = await setup();
    if (latency === null) {
      await game.runTo(5000);
      await game.key('KeyL');
    } else {
      await game.runTo(5000 + latency);
      act(() => host?.emit('motion-tap', { peakUs: 1, latencyMs: latency, deviceId: 'BB' }));
    }
    const feedback = () => screen.getByRole('button', { name: '右手拍击' }).querySelector('.dual-pad-feedback')?.textContent;
    expect(feedback()).toBe('准确');
    const closes = 5650;
    await game.runTo(closes);
    let shownAt = Infinity;
    while (clock.now < closes + 500 && shownAt === Infinity) {
      await game.runTo(clock.now + 16);
      if (feedback() === MISS_FEEDBACK) shownAt = clock.now;
    }
    expect(shownAt - closes).toBeLessThanOrEqual(bound);
  });
});

describe('after its clock alert', () => {
  const taps: Array<[string, () => void]> = [
    ['a key', () => {
      const down = new KeyboardEvent('keydown', { code: 'KeyA', bubbles: true, cancelable: true });
      Object.defineProperty(down, 'timeStamp', { value: clock.now });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'KeyA', bubbles: true }));
    }],
    ['a wrist sensor', () => host?.emit('motion-tap', { peakUs: 9, latencyMs: 0, deviceId: 'AA' })],
    ['a keyboard activation of a pad', () => fireEvent.click(screen.getByRole('button', { name: '左手拍击' }), { detail: 0 })],
  ];

  it.each(taps)('grades nothing from %s and saves none of it', async (_name, press) => {
    host = installFakeHost();
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: 'AA', right: 'BB' }));
    const game = await setup({ durationSeconds: 0, config: config({ tapSoundEnabled: true }) });
    await game.runTo(5000);
    await game.key('KeyA');
    const advance = vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined);
    await game.runTo(clock.now + 3100);
    expect(screen.getByRole('alert')).toHaveTextContent(DUAL_CLOCK_ALERT);
    const sounds = FakeAudioContext.last.sources.length;
    act(() => press());
    advance.mockRestore();
    expect(screen.queryByText('多打了一下 · 等下一颗音符')).toBeNull();
    expect(FakeAudioContext.last.sources).toHaveLength(sounds);
    fireEvent.click(screen.getByRole('button', { name: '完成训练' }));
    const [trials] = game.finish.mock.calls[0];
    expect(trials.filter((t: { inputSource: string }) => t.inputSource !== 'none')).toHaveLength(1);
  });
});

describe('wrist sensors', () => {
  const tap = (fields: Record<string, unknown>) => act(() => host?.emit('motion-tap', { peakUs: 1, latencyMs: 30, ...fields }));

  it('taps the bound hand, earlier by the latency, and ignores other sensors', async () => {
    host = installFakeHost();
    localStorage.setItem(DUAL_HAND_BINDINGS_KEY, JSON.stringify({ left: 'AA', right: 'BB' }));
    const game = await setup();
    await game.runTo(5030);
    await tap({ deviceId: 'CC' });
    await tap({});
    await tap({ deviceId: 'BB', deviceName: 'CV-B', latencyMs: 30 });
    await game.runTo(9500);
    const taps = game.finish.mock.calls[0][0].filter((t: { inputSource: string }) => t.inputSource !== 'none');
    expect(taps).toEqual([
      expect.objectContaining({ hand: 'right', inputSource: 'wrist', deviceId: 'BB', inputDeviceName: 'CV-B', inputLatencyMs: 30, timingErrorMs: 0 }),
    ]);
  });

  it('does not listen while a wireless button is stored', async () => {
    host = installFakeHost();
    localStorage.setItem(WIRELESS_BUTTON_KEY, 'F19');
    await setup();
    expect(host.listenerCount('motion-tap')).toBe(0);
  });
});
