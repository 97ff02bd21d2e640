import { act, renderHook } from '@testing-library/react';
import type { EngineHit, RhythmEngineHandle, RhythmEngineOptions } from './engineTypes';
import { LOOK_AHEAD_SECONDS } from './beatLoop';
import { activeHeardClock } from './heardSounds';
import { INPUT_GRACE_MS } from './inputHorizon';
import { MUSIC_LAYERS_KEY } from './musicLayers';
import * as paused from './pausedTotal';
import {
  AUTO_PAUSE_REASON, CLOCK_STALL_REASON, DEFAULT_PAUSE_REASON, RESUME_FAILED_REASON, START_FAILED_REASON, SUSPEND_FAILED_REASON,
} from './rhythmSession';
import { WIRELESS_BUTTON_KEY } from './keyBindings';
import { FakeAudioContext, FakeOscillator } from './testing/fakeAudio';
import { installFakeClock, type FakeClock, type InstalledClock } from './testing/fakeClock';
import { installFakeHost, removeFakeHost } from '../host/testing/fakeHost';
import { useRhythmEngine } from './useRhythmEngine';

let installed: InstalledClock;
let clock: FakeClock;
const START = 1000;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
  clock.now = START;
});
afterEach(() => {
  removeFakeHost();
  installed.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });

async function setup(overrides: Partial<RhythmEngineOptions> = {}) {
  const callbacks = { finish: vi.fn(), onHit: vi.fn(), onMissedBeat: vi.fn(), onExtraTap: vi.fn() };
  const initialProps: RhythmEngineOptions = {
    bpm: 60, durationSeconds: 30, startLevel: 2, soundMode: 'classic', musicVolume: 100, countdown: 0,
    ...callbacks, ...overrides,
  };
  const hook = renderHook((props: RhythmEngineOptions) => useRhythmEngine(props), { initialProps });
  await settle();
  const b = 60 / initialProps.bpm;
  /** Page time of beat k as heard, for a round started at START with no output delay. */
  const beatAt = (k: number) => START + (0.8 + 3 * b + k * b) * 1000;
  const tap = (time?: unknown, meta?: object): EngineHit | null => {
    let hit: EngineHit | null = null;
    act(() => {
      hit = hook.result.current.tap(time, meta);
    });
    return hit;
  };
  const runTo = (time: number) => act(() => clock.run(time - clock.now));
  return { ...hook, ...callbacks, beatAt, tap, runTo, props: initialProps };
}

const handle = (r: { current: RhythmEngineHandle }) => r.current;

describe('round layout', () => {
  it.each([[30, 54, 27], [30, 72, 36], [90, 90, 135], [0.5, 60, 1], [0, 60, Infinity], [-1, 60, Infinity]])(
    '%d s at %d BPM has %d beats', async (durationSeconds, bpm, total) => {
      const { result } = await setup({ durationSeconds, bpm });
      expect(handle(result).totalBeats).toBe(total);
      expect(handle(result).unlimited).toBe(total === Infinity);
      expect(handle(result).intervalMs).toBeCloseTo(60000 / bpm, 9);
    },
  );

  it('plays three lead-in clicks at 0.7 of the volume, then every beat', async () => {
    const { runTo } = await setup({ durationSeconds: 3, musicVolume: 100 });
    runTo(START + 8000);
    const onsets = FakeAudioContext.last.oscillators().map((o) => [+(o.startTime! + 0.004).toFixed(6), o.gainNode!.gain.peak]);
    expect(onsets).toEqual([[0.8, 0.42], [1.8, 0.42], [2.8, 0.42], [3.8, 0.6], [4.8, 0.6], [5.8, 0.6]]);
  });

  it('ends a 30 s round at 60 BPM 1.7 s after its 30th beat, with the start time', async () => {
    const { finish, beatAt, runTo } = await setup();
    runTo(beatAt(29) + 1699);
    expect(finish).not.toHaveBeenCalled();
    runTo(beatAt(29) + 1716);
    expect(finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt] = finish.mock.calls[0];
    expect(trials).toHaveLength(30);
    expect(typeof startedAt).toBe('string');
    expect(clock.pendingFrames).toBe(0);
  });

  it('publishes lead-in, beat, ball and remaining time per frame', async () => {
    const { result, beatAt, runTo } = await setup({ durationSeconds: 10 });
    expect(handle(result)).toMatchObject({ beat: 0, remaining: 10, elapsed: 0, leadIn: 0 });
    runTo(START + 1300);
    expect(handle(result).leadIn).toBe(3);
    runTo(beatAt(0) - 10);
    expect(handle(result).leadIn).toBe(1);
    runTo(beatAt(2) + 250);
    expect(handle(result)).toMatchObject({ leadIn: 0, beat: 3, elapsed: 2, remaining: 8 });
    expect(handle(result).ballX).toBeCloseTo(75, 0);
    expect(handle(result).phase).toBeCloseTo(0.25, 2);
  });

  it('counts beats without limit in an open-ended round and keeps its clicks a look-ahead ahead', async () => {
    const { result, beatAt, runTo, finish } = await setup({ durationSeconds: 0 });
    runTo(beatAt(40) + 1);
    expect(handle(result).beat).toBe(41);
    expect(handle(result).remaining).toBe(0);
    expect(finish).not.toHaveBeenCalled();
    const lastClick = Math.max(...FakeAudioContext.last.oscillators().map((o) => o.startTime!));
    expect(lastClick).toBeCloseTo(3.8 + 40 + LOOK_AHEAD_SECONDS - 0.004, 6);
  });
});

describe('grading through the engine', () => {
  it.each([
    [1, 80, 'perfect', true], [1, -81, 'far', true], [1, 150, 'far', true], [1, 151, 'miss', false],
    [2, 50, 'perfect', true], [2, -51, 'early', true], [2, 110, 'far', true], [2, 111, 'far', false],
    [3, 30, 'perfect', true], [3, 31, 'late', true], [3, 80, 'late', true], [3, -81, 'far', false],
  ])('level %i, %i ms → %s, correct %s', async (startLevel, error, kind, correct) => {
    const { tap, beatAt, result, onHit } = await setup({ startLevel });
    const hit = tap(beatAt(0) + error);
    expect(hit).toMatchObject({ kind, error, absError: Math.abs(error), index: 0 });
    expect(onHit).toHaveBeenCalledWith(hit);
    expect(handle(result).trials[0]).toMatchObject({ timingErrorMs: error, correct, reactionTimeMs: Math.abs(error), inputSource: 'keyboard' });
  });

  it.each([
    ['without an output timestamp', false],
    ['with an output timestamp', true],
  ])('measures against the beat as heard %s', async (_name, stamped) => {
    FakeAudioContext.withOutputTimestamp = stamped;
    clock.outputDelay = 0.05;
    const original = FakeAudioContext.prototype.resume;
    vi.spyOn(FakeAudioContext.prototype, 'resume').mockImplementation(function (this: FakeAudioContext) {
      if (!stamped) this.outputLatency = 0.05;
      this.stampContextTime = this.currentTime - 0.05;
      this.stampPerformanceTime = clock.now;
      return original.call(this);
    });
    const { tap, beatAt, runTo } = await setup();
    runTo(beatAt(0) + 80);
    expect(tap(beatAt(0) + 50 + 20)).toMatchObject({ error: 20, expectedAt: beatAt(0) + 50 });
  });

  it.each<[string, number | null, number, 'before' | 'after', number]>([
    // the beat heard `late` ms after its time; the tap `offset` ms from its time; the onset told before or after the tap
    ['heard 20 ms late (a gap in the output), tapped before', 20, -40, 'after', -60],
    ['heard in time, tapped before', 0, -40, 'after', -40],
    ['never heard (its sound lost)', null, -40, 'after', -40],
    ['heard 80 ms late (its start cut), tapped before', 80, -40, 'after', -120],
    ['heard 80 ms late (its start cut), tapped after it was told', 80, 100, 'before', 20],
    ['heard 40 ms late, tapped after it was heard but before it was told', 40, 47, 'after', 7],
  ])('measures a tap against its beat as heard: the beat %s', async (_name, late, offset, told, stored) => {
    const { tap, beatAt, runTo, result } = await setup();
    const renderedAt = (s: number) => START + s * 1000;
    runTo(beatAt(0) - 500);
    // the context of this round put its beats on the clock
    const heard = activeHeardClock();
    expect(heard?.context).toBe(FakeAudioContext.last);
    for (const k of [0, 1, 2]) {
      runTo(beatAt(k) + 30);
      heard?.clock.onset(beatAt(k), { renderedAt });
    }
    const onset = () => {
      runTo(Math.max(clock.now, beatAt(3) + 90));
      if (late !== null) heard?.clock.onset(beatAt(3) + late, { renderedAt });
    };
    if (told === 'before') onset();
    runTo(Math.max(clock.now, beatAt(3) + offset));
    tap(beatAt(3) + offset);
    if (told === 'after') onset();
    runTo(beatAt(3) + 5000);
    expect(handle(result).trials.find((t) => t.inputSource === 'keyboard')).toMatchObject({
      timingErrorMs: stored, reactionTimeMs: Math.abs(stored), expectedAtMs: Math.round(beatAt(3) + offset - stored),
    });
  });
});

describe('matching edges', () => {
  it('matches a tap exactly between two beats to the earlier one', async () => {
    const { tap, beatAt } = await setup();
    expect(tap(beatAt(0) + 500)).toMatchObject({ index: 0, kind: 'miss', error: 500 });
    expect(tap(beatAt(1) - 500)).toMatchObject({ index: 1, error: -500 });
  });

  it('treats a tap far from every open beat as extra: combo 0, callback, no trial', async () => {
    const { tap, beatAt, result, onExtraTap } = await setup();
    tap(beatAt(0));
    expect(handle(result).combo).toBe(1);
    expect(tap(beatAt(0) + 100)).toBeNull();
    expect(onExtraTap).toHaveBeenCalledWith({ tapAt: beatAt(0) + 100 });
    expect(handle(result).combo).toBe(0);
    expect(handle(result).trials).toHaveLength(1);
  });

  it.each([[-0.6, null], [-0.4, { index: 0, error: -400, kind: 'miss' }]])(
    'a tap at position %d', async (position, expected) => {
      const { tap, beatAt, onExtraTap, onHit } = await setup();
      const hit = tap(beatAt(0) + position * 1000);
      if (expected) expect(hit).toMatchObject(expected);
      else {
        expect(hit).toBeNull();
        expect(onExtraTap).not.toHaveBeenCalled();
        expect(onHit).not.toHaveBeenCalled();
      }
    },
  );

  it('ignores taps before the round has started', async () => {
    const { result } = await setup({ countdown: 2 });
    let hit: EngineHit | null = null;
    act(() => {
      hit = result.current.tap(5000);
    });
    expect(hit).toBeNull();
  });

  it('records trials in the order they were resolved', async () => {
    const { tap, beatAt, runTo, result } = await setup();
    runTo(beatAt(0) + 490);
    expect(tap(beatAt(0) + 501)).toMatchObject({ index: 1 });
    runTo(beatAt(0) + 520 + INPUT_GRACE_MS);
    expect(handle(result).trials.map((t) => [t.expectedAtMs, t.inputSource])).toEqual([
      [Math.round(beatAt(1)), 'keyboard'], [Math.round(beatAt(0)), 'none'],
    ]);
  });
});

describe('misses, combo and input sources', () => {
  it('turns an unanswered beat at 54 BPM into a miss trial', async () => {
    const { beatAt, runTo, result, onMissedBeat, tap } = await setup({ bpm: 54 });
    tap(beatAt(0));
    expect(handle(result).combo).toBe(1);
    runTo(beatAt(1) + 570 + INPUT_GRACE_MS);
    const miss = handle(result).trials[1];
    expect(miss).toMatchObject({ inputSource: 'none', correct: false, timingErrorMs: 556, reactionTimeMs: 556 });
    expect(Math.abs(miss.expectedAtMs - beatAt(1))).toBeLessThanOrEqual(1);
    expect(miss.tapAtMs - miss.expectedAtMs).toBeGreaterThanOrEqual(555);
    expect(miss.tapAtMs - miss.expectedAtMs).toBeLessThanOrEqual(557);
    expect(onMissedBeat).toHaveBeenCalledWith({ index: 1, expectedAt: expect.closeTo(beatAt(1), 3), combo: 0 });
    expect(handle(result).combo).toBe(0);
    expect(miss.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('with perfectOnlyCombo an early hit counts as a hit but breaks the combo', async () => {
    const { tap, beatAt, result } = await setup({ perfectOnlyCombo: true });
    tap(beatAt(0));
    expect(tap(beatAt(1) - 60)).toMatchObject({ kind: 'early', combo: 0 });
    expect(handle(result)).toMatchObject({ hitCount: 2, combo: 0 });
  });

  it.each<[string, unknown, object | undefined, object]>([
    ['a numeric time is a keyboard tap', 'beat', undefined, { inputSource: 'keyboard' }],
    ['no time is a screen tap', undefined, undefined, { inputSource: 'screen' }],
    ['a pointer event is a screen tap', { type: 'pointerdown' }, undefined, { inputSource: 'screen' }],
    ['a wrist tap keeps its meta', 'beat',
      { inputSource: 'wrist', inputLatencyMs: 20, inputDeviceId: 'AA', inputDeviceName: 'Band', inputTransport: 'bluetooth', inputConnectionInterrupted: true },
      { inputSource: 'wrist', inputLatencyMs: 20, inputDeviceName: 'Band', inputConnectionInterrupted: true }],
  ])('%s', async (_name, time, meta, fields) => {
    const { tap, beatAt, runTo, result } = await setup();
    runTo(beatAt(0));
    tap(time === 'beat' ? beatAt(0) : time, meta);
    const [trial] = handle(result).trials;
    expect(trial).toMatchObject(fields);
    expect(trial).not.toHaveProperty('inputDeviceId');
    expect(trial).not.toHaveProperty('inputTransport');
  });
});

describe('pause and resume', () => {
  it('accounts resumed pauses and ignores taps while paused', async () => {
    const { result, beatAt, runTo, tap } = await setup();
    runTo(beatAt(0));
    act(() => handle(result).pause());
    await settle();
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: DEFAULT_PAUSE_REASON });
    expect(FakeAudioContext.last.state).toBe('suspended');
    expect(tap(beatAt(0))).toBeNull();
    runTo(clock.now + 5000);
    expect(handle(result).trials).toHaveLength(0);
    await act(() => handle(result).resume());
    expect(handle(result)).toMatchObject({ paused: false, pauseReason: '' });
    expect(paused.pausedTotalMs).toBe(5000);
    // the audio clock stood still, so the beat now falls 5 s later on the page clock
    expect(tap(beatAt(0) + 5000 + 10)).toMatchObject({ index: 0, error: 10 });
  });

  it('adds nothing for a pause that ends with finishNow, and calls finish once', async () => {
    const { result, finish, runTo, beatAt } = await setup();
    runTo(beatAt(0));
    act(() => handle(result).pause());
    runTo(clock.now + 3000);
    act(() => handle(result).finishNow());
    act(() => handle(result).finishNow());
    expect(finish).toHaveBeenCalledTimes(1);
    expect(paused.pausedTotalMs).toBe(0);
  });

  it('resets the pause total when the next engine mounts', async () => {
    const first = await setup();
    act(() => handle(first.result).pause());
    clock.advance(2000);
    await act(() => handle(first.result).resume());
    expect(paused.pausedTotalMs).toBe(2000);
    first.unmount();
    await setup();
    expect(paused.pausedTotalMs).toBe(0);
  });

  it.each([
    ['suspend fails', 'suspendOutcome', SUSPEND_FAILED_REASON, 'pause'],
    ['resume fails', 'resumeOutcome', RESUME_FAILED_REASON, 'resume'],
  ] as const)('%s: shows its message and stays paused', async (_name, field, reason, step) => {
    const { result } = await setup();
    const context = FakeAudioContext.last;
    context[field] = 'fail';
    act(() => handle(result).pause());
    await settle();
    if (step === 'resume') await act(() => handle(result).resume());
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: reason });
  });

  it('pauses by itself when the window loses focus or the page is hidden', async () => {
    const { result } = await setup({ autoPause: true });
    act(() => window.dispatchEvent(new Event('blur')));
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: AUTO_PAUSE_REASON });
    const off = await setup({ autoPause: false });
    act(() => window.dispatchEvent(new Event('blur')));
    expect(handle(off.result).paused).toBe(false);
  });
});

describe('start and restart', () => {
  it('prepares a context during the countdown and uses it when the count reaches 0', async () => {
    const { rerender, props } = await setup({ countdown: 3 });
    expect(FakeAudioContext.instances).toHaveLength(1);
    expect(FakeAudioContext.last.options).toEqual({ latencyHint: 'interactive' });
    rerender({ ...props, countdown: 2 });
    rerender({ ...props, countdown: 0 });
    await settle();
    act(() => clock.run(3000));
    expect(FakeAudioContext.instances).toHaveLength(1);
    expect(FakeAudioContext.last.oscillators().length).toBeGreaterThan(3);
  });

  it.each([
    ['sound mode', { soundMode: 'wood' as const }],
    ['music volume', { musicVolume: 50 }],
    ['tempo', { bpm: 72 }],
    ['duration', { durationSeconds: 60 }],
  ])('a change of %s restarts the round without finishing it', async (_name, change) => {
    const { rerender, props, result, tap, beatAt, finish, runTo } = await setup();
    runTo(beatAt(0));
    tap(beatAt(0));
    act(() => handle(result).pause());
    clock.advance(1000);
    await act(() => handle(result).resume());
    expect(paused.pausedTotalMs).toBe(1000);
    const old = FakeAudioContext.last;
    rerender({ ...props, ...change });
    await settle();
    expect(old.closed).toBe(true);
    expect(old.sources.every((s) => s.stopCalls >= 2 || s.stopTime! < old.currentTime)).toBe(true);
    expect(FakeAudioContext.instances).toHaveLength(2);
    expect(handle(result).trials).toEqual([]);
    expect(finish).not.toHaveBeenCalled();
    expect(paused.pausedTotalMs).toBe(0);
  });

  it('a change of the level or callbacks does not restart', async () => {
    const { rerender, props } = await setup();
    rerender({ ...props, startLevel: 3, onHit: vi.fn(), silentBeat: () => false, autoPause: true });
    await settle();
    expect(FakeAudioContext.instances).toHaveLength(1);
  });

  it('a round whose audio will not start says so and starts when retried', async () => {
    FakeAudioContext.nextResume = ['fail'];
    const { result } = await setup();
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: START_FAILED_REASON });
    expect(FakeAudioContext.last.oscillators()).toHaveLength(0);
    FakeAudioContext.last.resumeOutcome = 'ok';
    await act(() => handle(result).resume());
    expect(handle(result)).toMatchObject({ paused: false, pauseReason: '' });
    expect(FakeAudioContext.last.oscillators().length).toBeGreaterThan(0);
    expect(paused.pausedTotalMs).toBe(0);
  });

  it('a page without audio gets the same message instead of a silent round', async () => {
    FakeAudioContext.failCreate = true;
    const { result } = await setup();
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: START_FAILED_REASON });
  });

  it('stops every sound and closes the context on unmount', async () => {
    const { unmount } = await setup({ countdown: 0 });
    const context = FakeAudioContext.last;
    unmount();
    expect(context.closed).toBe(true);
    expect(context.sources.every((s) => s.stopCalls === 2)).toBe(true);
    expect(clock.pendingFrames).toBe(0);
  });
});

describe('sounds of the round', () => {
  it('leaves silent beats without a click but still grades them', async () => {
    const { tap, beatAt, runTo } = await setup({ durationSeconds: 4, silentBeat: (k) => k === 1 });
    runTo(beatAt(1));
    expect(tap(beatAt(1) + 5)).toMatchObject({ index: 1, error: 5 });
    runTo(beatAt(3) + 100);
    const beatClicks = FakeAudioContext.last.oscillators().slice(3).map((o) => +(o.startTime! + 0.004).toFixed(3));
    expect(beatClicks).toEqual([3.8, 5.8, 6.8]);
  });

  it.each([
    ['on', null, 8, true],
    ['on, combo too low', null, 7, false],
    ['off', 'off', 8, false],
  ])('music layers %s', async (_name, stored, combo, expected) => {
    if (stored) localStorage.setItem(MUSIC_LAYERS_KEY, stored);
    const { tap, beatAt, runTo } = await setup({ durationSeconds: 0 });
    for (let k = 0; k < combo; k += 1) {
      runTo(beatAt(k));
      tap(beatAt(k));
    }
    runTo(beatAt(combo) + 100);
    const buffers = FakeAudioContext.last.sources.filter((s) => !(s instanceof FakeOscillator));
    expect(buffers.length > 0).toBe(expected);
  });

  it('never hands a non-finite volume to an audio parameter', async () => {
    const { tap, beatAt, runTo } = await setup({ musicVolume: NaN, durationSeconds: 0 });
    for (let k = 0; k < 20; k += 1) {
      runTo(beatAt(k));
      tap(beatAt(k));
    }
    expect(FakeAudioContext.last.sources).toHaveLength(0);
  });
});

describe('a page that stalls, a clock that stands', () => {
  it('grades taps queued behind a 3 s stall by their own stamps', async () => {
    const { tap, beatAt, runTo, result, onMissedBeat } = await setup();
    runTo(beatAt(0) - 100);
    // No frame and no input for 3 s while three on-beat taps wait in the queue.
    clock.advance(3000);
    act(() => clock.runFrames());
    const hits = [0, 1, 2].map((k) => tap(beatAt(k)));
    runTo(clock.now + 500);
    expect(hits.map((hit) => hit && [hit.index, hit.error, hit.kind])).toEqual([
      [0, 0, 'perfect'], [1, 0, 'perfect'], [2, 0, 'perfect'],
    ]);
    expect(onMissedBeat).not.toHaveBeenCalled();
    expect(handle(result).trials.map((t) => t.timingErrorMs)).toEqual([0, 0, 0]);
  });

  it('pauses with a message when the audio clock stands for 3 s, and plays on when resumed', async () => {
    const { beatAt, runTo, result, tap } = await setup();
    runTo(beatAt(0));
    const advance = vi.spyOn(FakeAudioContext.prototype, 'advance').mockImplementation(() => undefined);
    runTo(clock.now + 2900);
    expect(handle(result).paused).toBe(false);
    runTo(clock.now + 200);
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: CLOCK_STALL_REASON });
    advance.mockRestore();
    await act(() => handle(result).resume());
    runTo(clock.now + 3500);
    expect(handle(result).paused).toBe(false);
    expect(tap(clock.now)).not.toBeNull();
  });
});

describe('an audio context that stops by itself', () => {
  it.each<[string, (context: FakeAudioContext) => void]>([
    ['suspended, with its statechange event', (c) => c.stopBySystem('suspended')],
    ['interrupted, with its statechange event', (c) => c.stopBySystem('interrupted')],
    ['suspended, with no event', (c) => {
      c.onstatechange = null;
      Object.defineProperty(c, 'state', { value: 'suspended', configurable: true, writable: true });
    }],
  ])('pauses the round with the clock message: %s', async (_name, stop) => {
    const { beatAt, runTo, result, tap, onMissedBeat } = await setup();
    runTo(beatAt(0) + 100);
    const context = FakeAudioContext.last;
    act(() => stop(context));
    runTo(clock.now + 32);
    expect(handle(result)).toMatchObject({ paused: true, pauseReason: CLOCK_STALL_REASON });
    const position = handle(result).position;
    expect(tap(beatAt(1))).toBeNull();
    runTo(clock.now + 5000);
    expect(onMissedBeat).not.toHaveBeenCalled();
    expect(handle(result).position).toBe(position);
    delete (context as unknown as Record<string, unknown>).state;
    await act(() => handle(result).resume());
    expect(handle(result)).toMatchObject({ paused: false, pauseReason: '' });
    expect(context.state).toBe('running');
    runTo(clock.now + 200);
    expect(handle(result).position).toBeGreaterThan(position);
  });

  it.each<[string, (r: RhythmEngineHandle) => void, object]>([
    ['a pause', (r) => r.pause(), { paused: true, pauseReason: DEFAULT_PAUSE_REASON }],
    ['the end of the round', (r) => r.finishNow(), { paused: false, pauseReason: '' }],
  ])('is not told as a stopped clock after %s of our own', async (_name, act0, state) => {
    const { beatAt, runTo, result } = await setup();
    runTo(beatAt(0));
    act(() => act0(handle(result)));
    await settle();
    expect(FakeAudioContext.last.state).toBe('suspended');
    runTo(clock.now + 100);
    expect(handle(result)).toMatchObject(state);
  });
});

describe('the pause total covers only the round being saved', () => {
  it('counts a pause from the count-in only from the round start on', async () => {
    const { result, rerender, props } = await setup({ countdown: 3 });
    act(() => handle(result).pause());
    clock.advance(2400);
    rerender({ ...props, countdown: 0 });
    await settle();
    expect(handle(result).paused).toBe(true);
    clock.advance(1000);
    await act(() => handle(result).resume());
    expect(paused.pausedTotalMs).toBe(1000);
  });

  it('counts a pause carried over a restart only from the new start on', async () => {
    const { result, rerender, props, runTo, beatAt } = await setup();
    runTo(beatAt(0));
    act(() => handle(result).pause());
    clock.advance(2000);
    rerender({ ...props, bpm: 72 });
    await settle();
    expect(handle(result).paused).toBe(true);
    clock.advance(1000);
    await act(() => handle(result).resume());
    expect(paused.pausedTotalMs).toBe(1000);
  });
});

describe('misses held back for taps on their way', () => {
  /** A wrist tap `late` ms after beat 1 that reaches the page `latency` ms after its time. */
  async function lateWristTap(bpm: number, latency: number, late: number, before: string) {
    const host = installFakeHost();
    host.handle('connect_motion_device', { connected: true, portName: 'ttyUSB0', deviceName: 'Band' });
    const round = await setup({ bpm });
    if (before === 'a wrist tap') {
      round.runTo(round.beatAt(0) + latency);
      act(() => host.emit('motion-tap', { peakUs: 1, latencyMs: latency }));
    }
    round.runTo(round.beatAt(1) + late + latency);
    act(() => host.emit('motion-tap', { peakUs: 2, latencyMs: latency }));
    round.runTo(round.beatAt(2) - 1);
    const beat1 = round.result.current.trials.filter((t) => Math.abs(t.expectedAtMs - round.beatAt(1)) <= 1);
    return { beat1: beat1.map((t) => [t.inputSource, t.timingErrorMs]), extra: round.onExtraTap.mock.calls.length };
  }

  it.each<[number, number, number, string]>([
    [120, 250, 100, 'nothing'], [120, 250, 100, 'a wrist tap'], [120, 250, 240, 'a wrist tap'], [120, 100, 240, 'a wrist tap'],
    [60, 250, 490, 'nothing'], [60, 250, 490, 'a wrist tap'], [60, 0, 490, 'a wrist tap'], [90, 180, 300, 'a wrist tap'],
  ])('at %i BPM a wrist tap with %i ms latency, %i ms late, after %s, answers its beat', async (bpm, latency, late, before) => {
    expect(await lateWristTap(bpm, latency, late, before)).toEqual({ beat1: [['wrist', late]], extra: 0 });
  });

  it.each([
    ['in a plain browser', false, null, 100],
    ['with a wireless button bound', true, 'F19', 100],
    ['while a wrist sensor may tap', true, null, 350],
  ])('before any tap, misses wait as long as the slowest input %s takes', async (_name, shell, button, wait) => {
    if (shell) installFakeHost().handle('connect_motion_device', { connected: false, portName: null, deviceName: null });
    if (button) localStorage.setItem(WIRELESS_BUTTON_KEY, button);
    const { beatAt, runTo, onMissedBeat } = await setup();
    runTo(beatAt(0) + 500 + wait - 20);
    expect(onMissedBeat).not.toHaveBeenCalled();
    runTo(beatAt(0) + 500 + wait + 20);
    expect(onMissedBeat).toHaveBeenCalledTimes(1);
  });

  it.each<[string, number, number | null, number]>([
    ['keys at 60 fps', 16, null, 150],
    ['keys at 6 fps', 167, null, INPUT_GRACE_MS + 167],
    ['a wrist sensor with 120 ms latency at 60 fps', 16, 120, 120 + 100 + 16],
  ])('shows a missed beat soon after its window closes: %s', async (_name, frameMs, latency, bound) => {
    const host = latency === null ? null : installFakeHost();
    host?.handle('connect_motion_device', { connected: true, portName: 'p', deviceName: 'Band' });
    const { beatAt, runTo, tap, onMissedBeat } = await setup();
    runTo(beatAt(0) + (latency ?? 0));
    if (host) act(() => host.emit('motion-tap', { peakUs: 1, latencyMs: latency }));
    else tap(beatAt(0));
    const closes = beatAt(1) + 500;
    // frames at their rate from well before, the last before the close 1 ms ahead of it
    runTo(closes - 1 - 3 * frameMs);
    act(() => {
      while (onMissedBeat.mock.calls.length === 0 && clock.now < closes + 1000) {
        clock.tick(frameMs);
        if (clock.now <= closes) expect(onMissedBeat).not.toHaveBeenCalled();
      }
    });
    expect(onMissedBeat).toHaveBeenCalledWith(expect.objectContaining({ index: 1 }));
    expect(clock.now - closes).toBeLessThanOrEqual(bound);
  });

  it('after a key tap, misses no longer wait for a wrist sensor', async () => {
    installFakeHost().handle('connect_motion_device', { connected: false, portName: null, deviceName: null });
    const { beatAt, runTo, tap, onMissedBeat } = await setup();
    tap(beatAt(0));
    runTo(beatAt(1) + 500 + INPUT_GRACE_MS + 20);
    expect(onMissedBeat).toHaveBeenCalledWith(expect.objectContaining({ index: 1 }));
  });
});
