import { listen } from './listen';
import { installFakeHost } from './testing/fakeHost';

describe('listen', () => {
  it('delivers events in order until unlistened', async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const unlisten = await listen('motion-tap', (e) => seen.push(e.payload));
    host.emit('motion-tap', 1);
    host.emit('motion-tap', 2);
    unlisten();
    host.emit('motion-tap', 3);
    expect(seen).toEqual([1, 2]);
    expect(host.listenerCount('motion-tap')).toBe(0);
    host.uninstall();
  });

  it('is a no-op outside the desktop shell', async () => {
    const unlisten = await listen('motion-tap', () => {});
    expect(() => unlisten()).not.toThrow();
  });
});
