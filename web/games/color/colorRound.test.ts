import { FakeAudioContext, asAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, slowSoundMaking, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { defaultColorSettings, type ColorSettings } from './colorModel';
import {
  COLOR_SOUND_ALERT, FINISH_DELAY_MS, ColorRound, initialColorView, type ColorRoundEnv, type ColorRoundView,
} from './colorRound';

let installed: InstalledClock;
let clock: FakeClock;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => installed.restore());

// At 60 BPM a round started at page 1000 has round time 0 at page 4400 (0.4 s + three lead-in beats),
// and cue k's drum beat 650 ms into its slot.
const ROUND_ZERO = 4400;
const beatOf = (k: number) => ROUND_ZERO + k * 1000 + 650;
const settle = async () => {
  for (let i = 0; i < 4; i += 1) await Promise.resolve();
};

function setup(over: Partial<ColorSettings> = {}, env: Partial<ColorRoundEnv> = {}) {
  let view: ColorRoundView = initialColorView;
  const timers: Array<{ run: () => void; ms: number; cleared: boolean }> = [];
  const finish = vi.fn();
  const cancel = vi.fn();
  const round = new ColorRound({ settings: { ...defaultColorSettings, ...over }, bpm: 60, durationSeconds: 10, seed: 5 }, {
    now: () => clock.now,
    requestFrame: clock.requestFrame,
    cancelFrame: clock.cancelFrame,
    createContext: () => asAudioContext(new FakeAudioContext()),
    options: () => ({ soundMode: 'classic', musicVolume: 100, effectsVolume: 100, cancel, finish }),
    publish: (patch) => {
      view = { ...view, ...patch };
    },
    setTimer: (run, ms) => {
      timers.push({ run, ms, cleared: false });
      return timers.length as unknown as ReturnType<typeof setTimeout>;
    },
    clearTimer: (id) => {
      timers[(id as unknown as number) - 1].cleared = true;
    },
    wristLive: false,
    ...env,
  });
  const runTo = (page: number) => clock.run(page - clock.now);
  const fireTimers = () => timers.filter((t) => !t.cleared).forEach((t) => t.run());
  return { round, view: () => view, timers, finish, cancel, runTo, fireTimers };
}

describe('ColorRound start', () => {
  it('resumes its context, counts in with clicks and runs the frames', async () => {
    const game = setup();
    await game.round.start();
    expect(game.view()).toMatchObject({ phase: 'running', alert: '', exitConfirm: false });
    expect(FakeAudioContext.last.state).toBe('running');
    // lead-in clicks at 1.05 and 2.05 s are within the look-ahead
    expect(FakeAudioContext.last.oscillators().map((o) => +((o.startTime ?? 0) + 0.004).toFixed(3))).toEqual([1.05, 2.05]);
    game.runTo(ROUND_ZERO + 1500);
    expect(game.view().displayMs).toBeCloseTo(1500, -1);
  });

  it('keeps the round time on the page clock when a frame takes long to schedule its clicks', async () => {
    // Each frame's round time against the page time the frame began at.
    let frameAt = 0;
    const drift: number[] = [];
    const game = setup({}, {
      requestFrame: (step) => clock.requestFrame(() => {
        frameAt = clock.now;
        step();
      }),
      publish: (patch) => {
        if (patch.displayMs !== undefined && frameAt > ROUND_ZERO) drift.push(Math.abs(patch.displayMs - (frameAt - ROUND_ZERO)));
      },
    });
    await game.round.start();
    // A loaded page: putting a click on the clock takes 30 ms of the frame, after the frame read the clock.
    slowSoundMaking(FakeAudioContext.last, clock, 30);
    game.runTo(ROUND_ZERO + 6000);
    expect(drift.length).toBeGreaterThan(100);
    expect(Math.max(...drift)).toBeLessThan(1);
  });

  it.each<[string, Partial<ColorRoundEnv>, () => void]>([
    ['no context can be made', { createContext: () => null }, () => undefined],
    ['the context would not resume', {}, () => FakeAudioContext.nextResume.push('fail')],
  ])('stays ready and says so when %s', async (_name, env, arrange) => {
    arrange();
    const game = setup({}, env);
    await game.round.start();
    expect(game.view()).toMatchObject({ phase: 'ready', alert: COLOR_SOUND_ALERT });
    expect(game.round.started).toBe(false);
  });
});

describe('ColorRound taps', () => {
  it.each<[string, number, string, boolean]>([
    ['on the beat', 0, 'Perfect', true],
    ['100 ms late', 100, '偏晚', true],
    ['300 ms early', -300, '偏早', false],
  ])('grades a tap %s at once', async (_name, offset, text, correct) => {
    const game = setup();
    await game.round.start();
    game.runTo(beatOf(0) + offset);
    game.round.tap('left', beatOf(0) + offset);
    expect(game.view().footer).toMatchObject({ beatIndex: 0, text, good: correct });
  });

  it('takes no tap before the start or while paused', async () => {
    const game = setup();
    game.round.tap('left', clock.now);
    await game.round.start();
    game.runTo(beatOf(0) - 100);
    game.round.pause();
    game.round.tap('left');
    expect(game.view().footer).toBeNull();
  });
});

describe('ColorRound pause and resume', () => {
  it('suspends the beat, holds the round time and continues from it', async () => {
    const game = setup();
    await game.round.start();
    game.runTo(ROUND_ZERO + 2000);
    game.round.pause();
    await settle();
    expect(game.view().phase).toBe('paused');
    expect(FakeAudioContext.last.state).toBe('suspended');
    const held = game.view().displayMs;
    clock.run(5000);
    expect(game.view().displayMs).toBe(held);
    await game.round.start();
    expect(game.view().phase).toBe('running');
    clock.run(1000);
    expect(game.view().displayMs).toBeGreaterThan(held + 900);
    expect(game.view().displayMs).toBeLessThan(held + 1100);
  });

  it.each<[string, boolean, boolean]>([
    ['cancels before the start', false, false],
    ['pauses and asks after it', true, true],
  ])('leaving %s', async (_name, started, asks) => {
    const game = setup();
    if (started) await game.round.start();
    game.round.leave();
    expect(game.cancel).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(game.view().exitConfirm).toBe(asks);
    expect(game.view().phase).toBe(asks ? 'paused' : 'ready');
  });
});

describe('ColorRound finish', () => {
  it('judges every cue at the end and hands the round back after a short delay', async () => {
    const game = setup();
    await game.round.start();
    game.runTo(beatOf(0));
    game.round.tap('left');
    game.runTo(ROUND_ZERO + 10000 + 400);
    expect(game.view().phase).toBe('finishing');
    expect(FakeAudioContext.last.state).toBe('suspended');
    expect(game.timers.map((t) => t.ms)).toEqual([FINISH_DELAY_MS]);
    expect(game.finish).not.toHaveBeenCalled();
    game.fireTimers();
    const [trials, startedAt, elapsed, seed] = game.finish.mock.calls[0];
    expect(trials).toHaveLength(10);
    expect(trials[0]).toMatchObject({ correct: true, inputSource: 'screen', feedbackKind: 'hit', beatIndex: 0 });
    expect(trials[1]).toMatchObject({ correct: false, inputSource: 'none', feedbackKind: 'miss' });
    expect(typeof startedAt).toBe('string');
    expect([elapsed, seed]).toEqual([10000, 5]);
    expect(game.view().trialCount).toBe(10);
  });

  it('saves from a pause without judging the cue in progress', async () => {
    const game = setup({ play: 'practice' }, {});
    await game.round.start();
    game.runTo(ROUND_ZERO + 2500);
    game.round.pause();
    game.round.finish();
    game.fireTimers();
    expect(game.finish.mock.calls[0][0].map((t: { beatIndex: number }) => t.beatIndex)).toEqual([0, 1]);
  });

  it('never hands back a round torn down while saving, and closes its context', async () => {
    const game = setup();
    await game.round.start();
    game.runTo(ROUND_ZERO + 10400);
    game.round.teardown();
    expect(game.timers[0].cleared).toBe(true);
    expect(FakeAudioContext.last.closed).toBe(true);
  });
});
