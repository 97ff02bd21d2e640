import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { postJson, POST_TRAINING_RECORDS } from './postJson';

const URL_ = 'https://records.example/api/records/upload';
let host: FakeHost | undefined;

afterEach(() => {
  vi.unstubAllGlobals();
  host?.uninstall();
  host = undefined;
});

describe('postJson in a plain browser', () => {
  it('posts the body as JSON and answers status and body text', async () => {
    const fetch = vi.fn(async () => new Response('{"ok":true}', { status: 201 }));
    vi.stubGlobal('fetch', fetch);
    await expect(postJson(URL_, '{"consent":true}')).resolves.toEqual({ status: 201, body: '{"ok":true}' });
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(URL_);
    expect(init).toMatchObject({ method: 'POST', body: '{"consent":true}', credentials: 'omit' });
    expect(new Headers(init.headers).get('Content-Type')).toBe('application/json');
    expect(init.signal).toBeInstanceOf(AbortSignal);
  });

  it('answers a refusal as a status', async () => {
    vi.stubGlobal('fetch', async () => new Response('', { status: 500 }));
    await expect(postJson('https://records.example/x', '{}')).resolves.toEqual({ status: 500, body: '' });
  });

  it('rejects when no response arrives', async () => {
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Failed to fetch');
    });
    await expect(postJson('https://records.example/x', '{}')).rejects.toThrow('Failed to fetch');
  });
});

describe('postJson in the desktop window', () => {
  it('sends through the host command and never through fetch', async () => {
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    host = installFakeHost({ [POST_TRAINING_RECORDS]: () => ({ status: 202, body: 'queued' }) });
    await expect(postJson(URL_, '{"consent":true}')).resolves.toEqual({ status: 202, body: 'queued' });
    expect(host.callsOf(POST_TRAINING_RECORDS).map((c) => c.args)).toEqual([{ url: URL_, body: '{"consent":true}' }]);
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each<[string, () => unknown]>([
    ['the host has no response', () => Promise.reject('记录上传失败：Connection refused')],
    ['the answer has no status', () => ({ body: '' })],
    ['the answer is not an object', () => null],
  ])('rejects when %s', async (_, answer) => {
    host = installFakeHost({ [POST_TRAINING_RECORDS]: answer });
    await expect(postJson(URL_, '{}')).rejects.toBeDefined();
  });
});
