import { INPUT_GRACE_MS } from '../../engine/inputHorizon';
import { FakeAudioContext, asAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { DRIVE_FEEDBACK_MS } from './driveFeedback';
import { DriveRun, initialDriveView, type DriveRunEnv, type DriveRunView } from './driveRun';
import { defaultDriveSettings, type DriveSettings } from './driveSettings';

let installed: InstalledClock;
let clock: FakeClock;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2024-05-01T10:00:00Z'));
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => {
  installed.restore();
  vi.useRealTimers();
});

// The free task's lead-in is 3 s: a run started at page 1000 drives from page 4000.
const DRIVING = 4000;

function setup(over: Partial<DriveSettings> = {}) {
  const settings: DriveSettings = { ...defaultDriveSettings, route: 'fixed', ...over };
  let view: DriveRunView = initialDriveView(settings);
  const timers: Array<{ run: () => void; at: number; cleared: boolean }> = [];
  const finish = vi.fn();
  const cancel = vi.fn();
  const saveSettings = vi.fn();
  const env: DriveRunEnv = {
    now: () => clock.now,
    requestFrame: clock.requestFrame,
    cancelFrame: clock.cancelFrame,
    createContext: () => asAudioContext(new FakeAudioContext()),
    options: () => ({ finish, cancel }),
    publish: (patch) => {
      view = { ...view, ...patch };
    },
    saveSettings,
    setTimer: (run, ms) => {
      timers.push({ run, at: clock.now + ms, cleared: false });
      return timers.length as unknown as ReturnType<typeof setTimeout>;
    },
    clearTimer: (id) => {
      timers[(id as unknown as number) - 1].cleared = true;
    },
    wristLive: () => false,
  };
  const run = new DriveRun(settings, env);
  /** Runs frames up to page time `page`, and the timers that fall due on the way. */
  const runTo = (page: number, step = 16) => {
    while (clock.now < page) {
      const d = Math.min(step, page - clock.now);
      vi.setSystemTime(Date.now() + d);
      clock.tick(d);
      for (const timer of timers) {
        if (!timer.cleared && timer.at <= clock.now) {
          timer.cleared = true;
          timer.run();
        }
      }
    }
  };
  return { run, view: () => view, finish, cancel, saveSettings, runTo };
}

describe('DriveRun start', () => {
  it('saves the settings, counts down the lead-in and drives from its end', () => {
    const game = setup();
    game.run.start();
    expect(game.saveSettings).toHaveBeenCalledWith(expect.objectContaining({ route: 'fixed', seed: 271828 }));
    expect(game.view()).toMatchObject({ running: true, paused: false, countdown: 3, feedback: '' });
    expect(FakeAudioContext.last.state).toBe('running');
    game.runTo(2100);
    expect(game.view().countdown).toBe(2);
    expect(game.run.driving).toBe(false);
    game.runTo(DRIVING + 1000);
    expect(game.view().countdown).toBe(0);
    expect(game.run.driving).toBe(true);
    expect(game.view().snapshot.elapsedMs).toBeGreaterThan(900);
  });
});

describe('DriveRun taps', () => {
  it.each<[string, number, number]>([
    ['during the count-down', 0, DRIVING - 500],
    ['once driving', 1, DRIVING + 100],
  ])('a tap %s leaves the car in lane %i', (_name, lane, at) => {
    const game = setup();
    game.run.start();
    game.runTo(at);
    game.run.tap('left');
    game.runTo(DRIVING + 400);
    expect(game.view().snapshot.lanes[0]).toBe(lane);
  });

  it('asks to wait for the cue in the reaction task and keeps the car', () => {
    const game = setup({ task: 'reaction' });
    game.run.start();
    game.runTo(DRIVING + 500);
    game.run.tap('left');
    expect(game.view().feedback).toBe('等方向提示出现后再换道');
    expect(game.view().snapshot.lanes[0]).toBe(0);
  });

  it('takes no tap while paused', () => {
    const game = setup();
    game.run.start();
    game.runTo(DRIVING + 100);
    game.run.setPaused(true);
    game.run.tap('left');
    game.run.setPaused(false);
    game.runTo(DRIVING + 400);
    expect(game.view().snapshot.lanes[0]).toBe(0);
  });
});

describe('DriveRun pause', () => {
  it('lengthens the lead-in by a pause', () => {
    const game = setup();
    game.run.start();
    game.runTo(2000);
    game.run.escape();
    expect(game.view().paused).toBe(true);
    game.runTo(12000);
    game.run.escape();
    game.runTo(12000 + 1900);
    expect(game.view().countdown).toBe(1);
    game.runTo(12000 + 2100);
    expect(game.view().countdown).toBe(0);
  });

  it('does not count the time paused while driving', () => {
    const game = setup();
    game.run.start();
    game.runTo(DRIVING + 1000);
    game.run.pauseRun();
    game.runTo(DRIVING + 9000);
    game.run.setPaused(false);
    game.runTo(DRIVING + 9500);
    expect(game.view().snapshot.elapsedMs).toBeGreaterThan(1400);
    expect(game.view().snapshot.elapsedMs).toBeLessThan(1600);
  });

  it.each<[string, boolean]>([
    ['a running run', false],
    ['a paused run', true],
  ])('holds %s for the settings dialog and gives it back as it was', (_name, pausedBefore) => {
    const game = setup();
    game.run.start();
    game.runTo(DRIVING + 500);
    if (pausedBefore) game.run.setPaused(true);
    game.run.openDialog();
    expect(game.view()).toMatchObject({ dialogOpen: true, paused: true });
    game.run.escape();
    expect(game.view()).toMatchObject({ dialogOpen: false, paused: pausedBefore });
  });

  it('pauses itself on a long stall without counting it', () => {
    const game = setup();
    game.run.start();
    game.runTo(DRIVING + 1000);
    const before = game.view().snapshot.elapsedMs;
    clock.tick(700);
    expect(game.view().paused).toBe(true);
    game.run.setPaused(false);
    game.runTo(clock.now + 100);
    expect(game.view().snapshot.elapsedMs).toBeLessThan(before + 200);
  });
});

describe('DriveRun finish', () => {
  it('completes a 60 s run and hands back its record once', () => {
    const game = setup();
    game.run.start();
    game.runTo(DRIVING + 61000, 100);
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt, settings, stats] = game.finish.mock.calls[0];
    expect(stats).toEqual({ elapsedMs: 60000, totalTaps: 0, distance: Math.round((60000 / 7000) * 100), endReason: 'completed', maxLevel: 1 });
    expect(trials).toHaveLength(11);
    expect(settings).toMatchObject({ seed: 271828, route: 'fixed' });
    expect(startedAt).toBe('2024-05-01T10:00:03.000Z');
  });

  it.each<[string, number, 'cancel' | 'finish']>([
    ['leaves without a record during the count-down', 2000, 'cancel'],
    ['saves a stopped run once driving', DRIVING + 2000, 'finish'],
  ])('going back %s', (_name, at, outcome) => {
    const game = setup();
    game.run.start();
    game.runTo(at);
    game.run.back();
    expect(game.cancel).toHaveBeenCalledTimes(outcome === 'cancel' ? 1 : 0);
    expect(game.finish).toHaveBeenCalledTimes(outcome === 'finish' ? 1 : 0);
    if (outcome === 'finish') expect(game.finish.mock.calls[0][3]).toMatchObject({ endReason: 'stopped', totalTaps: 0 });
  });

  it('clears a judged target’s feedback after its time, and closes the context when torn down', () => {
    const game = setup({ task: 'rhythm', difficulty: 2, mode: 'hands', bpm: 100 });
    game.run.start();
    // lead-in 2100 ms; the first barrier in the car's lane arrives at run time 10600, judged once taps have surely arrived
    game.runTo(1000 + 2100 + 10600 + INPUT_GRACE_MS + 60, 50);
    expect(game.view().feedback).toBe('碰到路障 · 剩余 2 次机会');
    expect(game.view().crashCount).toBe(1);
    game.runTo(clock.now + DRIVE_FEEDBACK_MS + 50, 50);
    expect(game.view().feedback).toBe('');
    game.run.teardown();
    expect(FakeAudioContext.last.closed).toBe(true);
  });
});
