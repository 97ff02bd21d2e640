import { Channel } from './channel';
import { invoke } from './invoke';
import { installFakeHost } from './testing/fakeHost';

describe('Channel', () => {
  it('serialises to the bridge form and receives messages in order', async () => {
    const host = installFakeHost();
    const got: unknown[] = [];
    host.handle('app_update_install', (args) => {
      const { onEvent } = args as { onEvent: string };
      host.send(onEvent, { event: 'started', contentLength: 8 });
      host.send(onEvent, { event: 'finished' });
      return null;
    });
    const channel = new Channel((m) => got.push(m));
    await invoke('app_update_install', { onEvent: channel });
    expect(host.calls[0].args).toEqual({ onEvent: `__CHANNEL__:${channel.id}` });
    expect(got).toEqual([{ event: 'started', contentLength: 8 }, { event: 'finished' }]);
    host.uninstall();
  });

  it('takes a handler set after construction', () => {
    const host = installFakeHost();
    const channel = new Channel<number>();
    const got: number[] = [];
    channel.onmessage = (m) => got.push(m);
    host.send(channel.id, 7);
    expect(got).toEqual([7]);
    host.uninstall();
  });

  it('is inert but serialisable in a plain browser', () => {
    const a = new Channel();
    const b = new Channel();
    expect(a.id).not.toBe(b.id);
    expect(JSON.stringify({ c: a })).toBe(`{"c":"__CHANNEL__:${a.id}"}`);
  });
});
