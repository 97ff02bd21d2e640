import { ClockEnvelope } from './clockEnvelope';

describe('ClockEnvelope', () => {
  // However many readings the clock ran on for before it stood, one of them is where the fall is seen.
  it.each([8, 10, 11, 12, 13, 14, 16, 20])('keeps a line when a clock that fell back stands after %i readings', (ranOn) => {
    const envelope = new ClockEnvelope();
    let t = 0;
    for (; t <= 5000; t += 16) envelope.add(t, t / 1000);
    const behind = (at: number) => (at - 300) / 1000;
    for (let i = 0; i < ranOn; i += 1, t += 16) envelope.add(t, behind(t));
    expect(() => envelope.add(t, behind(t - 16))).not.toThrow();
    expect(envelope.current()).not.toBeNull();
  });
});

describe('ClockEnvelope after the clock jumps ahead', () => {
  // Readings a frame apart (with some jitter) of a clock in 5.8 ms steps that jumps ahead at 5 s.
  it.each([10, 30, 100, 400])('follows a jump of %i ms within a second', (jumpMs) => {
    const envelope = new ClockEnvelope();
    const truth = (t: number) => t + (t >= 5000 ? jumpMs : 0);
    const shown = (t: number) => Math.floor(truth(t) / 5.8) * 5.8;
    const offsetAt = (t: number) => {
      const line = envelope.current()!;
      return line.offset0 + (line.rate - 1) * (t - line.page0);
    };
    let t = 0;
    for (let i = 0; t <= 6000; i += 1, t += 16 + ((i * 7) % 5)) {
      envelope.add(t, shown(t) / 1000);
      if (t > 1000 && t < 5000) expect(Math.abs(offsetAt(t))).toBeLessThan(2);
    }
    expect(Math.abs(offsetAt(t) - jumpMs)).toBeLessThan(2);
  });
});
