import { installFakeClock, type InstalledClock } from './testing/fakeClock';
import { FakeAudioContext } from './testing/fakeAudio';

let installed: InstalledClock;
beforeEach(() => {
  installed = installFakeClock();
  vi.resetModules();
});
afterEach(() => installed.restore());

describe('playComboChime', () => {
  it.each([[10, [523.25, 659.25, 783.99]], [30, [523.25, 659.25, 783.99]], [50, [523.25, 659.25, 783.99, 1046.5]], [100, [523.25, 659.25, 783.99, 1046.5]]])(
    'combo %i plays its notes 0.07 s apart', async (combo, notes) => {
      const { playComboChime } = await import('./comboChime');
      playComboChime(combo);
      const context = FakeAudioContext.last;
      expect(context.resumeCalls).toBe(1);
      const oscillators = context.oscillators();
      expect(oscillators.map((o) => o.frequency.events[0].value)).toEqual(notes);
      oscillators.forEach((o, i) => {
        const start = 0.02 + i * 0.07;
        expect(o.type).toBe('triangle');
        expect(o.startTime).toBeCloseTo(start, 12);
        expect(o.stopTime).toBeCloseTo(start + 0.4, 12);
        expect(o.gainNode?.gain.events.map((e) => e.value)).toEqual([0.0001, 0.25, 0.0001]);
      });
    },
  );

  it('closes its context once the last chime has rung out, and opens another for the next', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const { playComboChime } = await import('./comboChime');
      playComboChime(10);
      installed.clock.advance(300);
      vi.advanceTimersByTime(300);
      playComboChime(20); // before the first has rung out: the same context
      const first = FakeAudioContext.last;
      expect(FakeAudioContext.instances).toHaveLength(1);
      // its notes end 0.56 s after the second chime began
      vi.advanceTimersByTime(1500);
      expect(first.closed).toBe(false);
      vi.advanceTimersByTime(100);
      expect(first.closed).toBe(true);
      playComboChime(30);
      expect(FakeAudioContext.instances).toHaveLength(2);
      expect(FakeAudioContext.last.closed).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  it('reuses one context and swallows failures', async () => {
    const { playComboChime } = await import('./comboChime');
    playComboChime(10);
    playComboChime(20);
    expect(FakeAudioContext.instances).toHaveLength(1);
    vi.spyOn(FakeAudioContext.prototype, 'createOscillator').mockImplementation(() => {
      throw new Error('boom');
    });
    expect(() => playComboChime(30)).not.toThrow();
  });
});
