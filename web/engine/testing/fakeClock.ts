// A controllable page clock with manual animation frames; advancing it moves
// the audio clock of every running fake audio context by the same amount.
import { FakeAudioContext } from './fakeAudio';

export class FakeClock {
  now = 1000;
  /** Delay (s) between the audio clock and what is heard, for output timestamps. */
  outputDelay = 0;
  private frames = new Map<number, FrameRequestCallback>();
  private nextId = 1;

  readonly requestFrame = (callback: FrameRequestCallback): number => {
    const id = this.nextId;
    this.nextId += 1;
    this.frames.set(id, callback);
    return id;
  };

  readonly cancelFrame = (id: number): void => {
    this.frames.delete(id);
  };

  get pendingFrames(): number {
    return this.frames.size;
  }

  advance(ms: number): void {
    this.now += ms;
    for (const context of FakeAudioContext.instances) {
      context.advance(ms / 1000);
      context.stampContextTime = context.currentTime - this.outputDelay;
      context.stampPerformanceTime = this.now;
    }
  }

  /** Runs the frames requested so far (frames they request wait for the next call). */
  runFrames(): void {
    const batch = [...this.frames.values()];
    this.frames.clear();
    for (const callback of batch) callback(this.now);
  }

  tick(ms = 16): void {
    this.advance(ms);
    this.runFrames();
  }

  /** Ticks until `ms` have passed, in steps of `step` ms. */
  run(ms: number, step = 16): void {
    const end = this.now + ms;
    while (this.now + step <= end) this.tick(step);
    if (end > this.now) this.tick(end - this.now);
  }
}

export interface InstalledClock {
  clock: FakeClock;
  restore: () => void;
}

/** Replaces performance.now, animation frames and AudioContext on the global object. */
export function installFakeClock(): InstalledClock {
  const clock = new FakeClock();
  const g = globalThis as unknown as Record<string, unknown>;
  const saved = {
    raf: g.requestAnimationFrame,
    caf: g.cancelAnimationFrame,
    audio: g.AudioContext,
  };
  FakeAudioContext.reset();
  FakeAudioContext.now = () => clock.now;
  Object.defineProperty(performance, 'now', { value: () => clock.now, configurable: true, writable: true });
  // Events are stamped on the fake page clock, as a browser stamps them on its own.
  const EventType = (globalThis as { Event?: typeof Event }).Event;
  const stampDescriptor = EventType && Object.getOwnPropertyDescriptor(EventType.prototype, 'timeStamp');
  if (EventType) Object.defineProperty(EventType.prototype, 'timeStamp', { get: () => clock.now, configurable: true });
  g.requestAnimationFrame = clock.requestFrame;
  g.cancelAnimationFrame = clock.cancelFrame;
  g.AudioContext = FakeAudioContext;
  if (typeof window !== 'undefined') (window as unknown as Record<string, unknown>).AudioContext = FakeAudioContext;
  return {
    clock,
    restore: () => {
      delete (performance as unknown as Record<string, unknown>).now;
      if (EventType && stampDescriptor) Object.defineProperty(EventType.prototype, 'timeStamp', stampDescriptor);
      g.requestAnimationFrame = saved.raf;
      g.cancelAnimationFrame = saved.caf;
      g.AudioContext = saved.audio;
      if (typeof window !== 'undefined') (window as unknown as Record<string, unknown>).AudioContext = saved.audio;
      FakeAudioContext.reset();
    },
  };
}

/** A loaded page: each sound the context makes takes `ms` of the clock, after the frame read it. */
export function slowSoundMaking(context: FakeAudioContext, clock: FakeClock, ms: number): void {
  const create = context.createOscillator.bind(context);
  context.createOscillator = () => {
    clock.advance(ms);
    return create();
  };
}
