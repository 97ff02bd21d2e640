import { postJson } from './postJson';

afterEach(() => vi.unstubAllGlobals());

describe('postJson', () => {
  it('posts the body as JSON and answers status and body text', async () => {
    const fetch = vi.fn(async () => new Response('{"ok":true}', { status: 201 }));
    vi.stubGlobal('fetch', fetch);
    await expect(postJson('https://records.example/api/records/upload', '{"consent":true}')).resolves.toEqual({
      status: 201,
      body: '{"ok":true}',
    });
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('https://records.example/api/records/upload');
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
