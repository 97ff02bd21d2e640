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
