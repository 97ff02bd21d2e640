import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { playDrumHitSound } from './drumHitSound';

let installed: InstalledClock;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  installed = installFakeClock();
});
afterEach(() => {
  installed.restore();
  vi.useRealTimers();
});

describe('playDrumHitSound', () => {
  it.each([
    // grade, effects volume, start Hz, peak
    ['perfect', 100, 118, 0.52],
    ['late', 100, 96, 0.34],
    ['miss', 100, 96, 0.34],
    ['perfect', 300, 118, 1.56],
    ['far', 50, 96, 0.17],
  ] as const)('%s at %i %% thumps from %i Hz to a peak of %d', (grade, volume, hz, peak) => {
    playDrumHitSound(grade, volume);
    const context = FakeAudioContext.last;
    expect(context.options).toEqual({ latencyHint: 'interactive' });
    expect(context.resumeCalls).toBe(1);
    const [oscillator] = context.oscillators();
    expect(oscillator.type).toBe('sine');
    expect(oscillator.frequency.events).toEqual([
      { kind: 'set', value: hz, time: 0 },
      { kind: 'exp', value: 42, time: 0.28 },
    ]);
    const gain = oscillator.gainNode!;
    expect(gain.gain.events.map((e) => [e.kind, e.time])).toEqual([['set', 0], ['exp', 0.008], ['exp', 0.32]]);
    expect(gain.gain.events[0].value).toBe(0.001);
    expect(gain.gain.events[1].value).toBeCloseTo(peak, 10);
    expect(gain.gain.events[2].value).toBe(0.001);
    expect([oscillator.startTime, oscillator.stopTime]).toEqual([0, 0.34]);
    expect(gain.connections).toEqual([context.destination]);
  });

  it('closes its context half a second later', () => {
    playDrumHitSound('perfect', 100);
    const context = FakeAudioContext.last;
    vi.advanceTimersByTime(499);
    expect(context.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(context.closed).toBe(true);
  });

  it.each([0, -20, 'loud'])('opens no context at effects volume %s', (volume) => {
    playDrumHitSound('perfect', volume as number);
    expect(FakeAudioContext.instances).toHaveLength(0);
  });

  it('stays quiet without Web Audio', () => {
    FakeAudioContext.failCreate = true;
    expect(() => playDrumHitSound('late', 100)).not.toThrow();
  });

  it('closes the context even when a node is refused', () => {
    vi.spyOn(FakeAudioContext.prototype, 'createOscillator').mockImplementation(() => {
      throw new Error('boom');
    });
    expect(() => playDrumHitSound('late', 100)).not.toThrow();
    vi.advanceTimersByTime(500);
    expect(FakeAudioContext.last.closed).toBe(true);
  });
});
