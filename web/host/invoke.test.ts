import { invoke, NOT_IN_DESKTOP_SHELL } from './invoke';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

// The transport carries any name and arguments; the page's own calls are
// held to the command list by the types.
const invokeAny = invoke as (name: string, ...args: unknown[]) => Promise<unknown>;

describe('invoke', () => {
  let host: FakeHost | undefined;
  afterEach(() => host?.uninstall());

  it('resolves with the JSON answer and sends the arguments as given', async () => {
    host = installFakeHost({ echo: (args) => ({ got: args }) });
    await expect(invokeAny('echo', { a: 1, b: [true, null] })).resolves.toEqual({ got: { a: 1, b: [true, null] } });
    expect(host.calls).toEqual([{ name: 'echo', args: { a: 1, b: [true, null] }, headers: undefined }]);
  });

  it('passes raw byte answers through as an ArrayBuffer', async () => {
    const bytes = new Uint8Array([1, 2, 3]).buffer;
    host = installFakeHost({ stop_mic_capture: () => bytes });
    await expect(invokeAny('stop_mic_capture')).resolves.toBe(bytes);
  });

  it.each([
    ['a host error text', () => Promise.reject('账号保存失败'), '账号保存失败'],
    ['a thrown text', () => { throw 'invalid args `debug` for command `x`: bad'; }, 'invalid args `debug` for command `x`: bad'],
    ['an Error of the bridge', () => Promise.reject(new Error('bridge gone')), 'bridge gone'],
  ])('rejects with the text unchanged for %s', async (_label, handler, text) => {
    host = installFakeHost({ cmd: handler });
    await expect(invokeAny('cmd')).rejects.toBe(text);
  });

  it('rejects outside the desktop shell without calling anything', async () => {
    await expect(invokeAny('app_update_check', {})).rejects.toBe(NOT_IN_DESKTOP_SHELL);
  });
});
