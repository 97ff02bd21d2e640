import {
  BeatLoop, LATE_SOUND_SECONDS, LOOK_AHEAD_SECONDS, SoundCursor, type BeatFrame, type BeatLoopOptions, type SoundWindow, type StallKind,
} from './beatLoop';
import { CLOCK_STALL_MS, INPUT_GRACE_MS } from './inputHorizon';
import { asAudioContext, FakeAudioContext, FakeSource } from './testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from './testing/fakeClock';

let installed: InstalledClock;
let clock: FakeClock;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => installed.restore());

describe('the sound cursor', () => {
  const beats = (k: number) => (k < 6 ? k * 0.5 : undefined);
  it.each<[string, SoundWindow[], number[][]]>([
    ['takes what comes within the window, once', [{ from: 0, until: 1 }, { from: 0, until: 1.6 }], [[0, 1, 2], [3]]],
    ['passes over what is already late', [{ from: 0.9, until: 1.2 }], [[2]]],
    ['stops at the end of the schedule', [{ from: 0, until: 99 }, { from: 0, until: 100 }], [[0, 1, 2, 3, 4, 5], []]],
  ])('%s', (_name, windows, taken) => {
    const cursor = new SoundCursor(beats);
    expect(windows.map((w) => cursor.take(w))).toEqual(taken);
  });

  it('takes a schedule up again from where it is rewound to, with indices below 0', () => {
    const cursor = new SoundCursor((k) => 10 + k, -3);
    expect(cursor.take({ from: 0, until: 8 })).toEqual([-3, -2]);
    cursor.rewindTo(-2);
    expect(cursor.take({ from: 0, until: 9 })).toEqual([-2, -1]);
  });
});

/** A loop on a fake context that runs from page time 1000, audio time 0; every stall and frame recorded. */
async function setup(options: Partial<BeatLoopOptions> = {}, sounds?: (window: SoundWindow) => number[]) {
  const context = new FakeAudioContext();
  await context.resume();
  const frames: BeatFrame[] = [];
  const stalls: Array<[StallKind, number]> = [];
  const windows: SoundWindow[] = [];
  const loop = new BeatLoop({ now: () => clock.now, requestFrame: clock.requestFrame, cancelFrame: clock.cancelFrame }, {
    frame: (frame) => frames.push(frame),
    sounds: (window) => {
      windows.push(window);
      return (sounds?.(window) ?? []).map((time) => {
        const node = context.createOscillator();
        node.start(time);
        return { time, nodes: [node as unknown as AudioScheduledSourceNode] };
      });
    },
    stall: (kind, gap) => stalls.push([kind, gap]),
  }, { clock: 'audio', ...options });
  loop.start(asAudioContext(context));
  return { context, loop, frames, stalls, windows };
}

describe('the beat loop', () => {
  it('reads the clock once a frame and hands judgements the hold-back of the input in use', async () => {
    const { loop, frames } = await setup({ wristLive: true });
    clock.run(96);
    const last = frames.at(-1) as BeatFrame;
    expect(last.now).toBe(clock.now);
    expect(last.gapMs).toBe(16);
    expect(last.clock?.toAudio(clock.now)).toBeCloseTo(0.096, 6);
    expect(last.judgedTo).toBe(clock.now - INPUT_GRACE_MS - 250);
    loop.noteTap('wrist', 80);
    clock.tick(16);
    expect(frames.at(-1)?.judgedTo).toBe(clock.now - INPUT_GRACE_MS - 80);
    loop.noteTap('keyboard');
    expect(loop.holdBackMs).toBe(INPUT_GRACE_MS);
  });

  it('puts sounds on the clock one look-ahead ahead of the heard time, from the start on', async () => {
    const { windows } = await setup();
    expect(windows[0]).toEqual({ from: -LATE_SOUND_SECONDS, until: LOOK_AHEAD_SECONDS });
    clock.run(500);
    expect(windows.at(-1)?.until).toBeCloseTo(0.5 + LOOK_AHEAD_SECONDS, 6);
    expect(windows.at(-1)?.from).toBeCloseTo(0.5 - LATE_SOUND_SECONDS, 6);
  });

  it.each<[string, (context: FakeAudioContext) => void, number, StallKind[]]>([
    ['the audio clock stands', () => vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined),
      CLOCK_STALL_MS + 100, ['clock']],
    ['the context stops by itself', (c) => c.stopBySystem('suspended'), 0, ['stopped']],
    ['the context is interrupted', (c) => c.stopBySystem('interrupted'), 0, ['stopped']],
    ['the context stops without telling', (c) => {
      Object.defineProperty(c, 'state', { value: 'suspended', configurable: true });
    }, 16, ['stopped']],
    ['a frame comes late', () => clock.advance(700), 0, ['frames']],
  ])('tells the game when %s, and gives it no frame then', async (_name, cause, ms, kinds) => {
    const { context, frames, stalls } = await setup({ maxFrameGapMs: 500 });
    clock.run(100);
    cause(context);
    const seen = frames.length;
    clock.run(ms + 16);
    vi.restoreAllMocks();
    expect([...new Set(stalls.map(([kind]) => kind))]).toEqual(kinds);
    if (kinds[0] !== 'clock') expect(frames.length).toBe(seen);
  });

  it('holds its frames and suspends its context while paused, and is told of no stall then', async () => {
    const { context, loop, frames, stalls } = await setup();
    clock.run(100);
    expect(await loop.pause()).toBe(true);
    expect(context.state).toBe('suspended');
    const seen = frames.length;
    clock.run(5000);
    expect(frames.length).toBe(seen);
    expect(await loop.resume()).toBe(true);
    expect(context.state).toBe('running');
    clock.run(100);
    expect(frames.length).toBeGreaterThan(seen);
    expect(frames[seen].gapMs).toBe(16);
    expect(stalls).toEqual([]);
  });

  it('stays paused when its context will not resume', async () => {
    const { context, loop, frames } = await setup();
    await loop.pause();
    context.resumeOutcome = 'fail';
    expect(await loop.resume()).toBe(false);
    expect(loop.paused).toBe(true);
    const seen = frames.length;
    clock.run(100);
    expect(frames.length).toBe(seen);
  });

  it('on the page clock stops its sounds at a pause and leaves the context alone', async () => {
    const { context, loop } = await setup({ clock: 'page' }, (w) => (w.until > 0.5 ? [0.5] : []));
    expect(await loop.pause()).toBe(true);
    expect(context.state).toBe('running');
    expect(context.sources.every((s: FakeSource) => s.stopCalls === 1)).toBe(true);
  });

  it('tells of frames that stood when a tap comes between them', async () => {
    const { loop, stalls } = await setup({ maxFrameGapMs: 500 });
    clock.run(100);
    clock.advance(400);
    expect(loop.framesStalled()).toBe(false);
    clock.advance(200);
    expect(loop.framesStalled()).toBe(true);
    expect(stalls).toEqual([['frames', 600]]);
  });

  it('stops its frames and every sound it scheduled when disposed', async () => {
    const { context, loop } = await setup({}, (w) => [Math.max(0, w.until - 0.1)]);
    clock.run(100);
    loop.dispose();
    expect(context.sources.length).toBeGreaterThan(1);
    expect(context.sources.every((s) => s.stopCalls === 1)).toBe(true);
    expect(clock.pendingFrames).toBe(0);
  });
});
