import { inlineImages } from './inlineImages';

afterEach(() => vi.unstubAllGlobals());

it('turns pictures served by the page into data addresses and leaves data addresses alone', async () => {
  const fetchMock = vi.fn(async () => new Response(new Uint8Array([1, 2, 3]), { headers: { 'content-type': 'image/png' } }));
  vi.stubGlobal('fetch', fetchMock);
  HTMLImageElement.prototype.decode = vi.fn(async () => undefined);
  const root = document.createElement('div');
  root.innerHTML = '<img class="a" src="/assets/bg.png"><img class="b" src="data:image/png;base64,AA==">';
  await inlineImages(root);
  expect(root.querySelector<HTMLImageElement>('.a')?.src).toBe('data:image/png;base64,AQID');
  expect(root.querySelector<HTMLImageElement>('.b')?.src).toBe('data:image/png;base64,AA==');
  expect(fetchMock).toHaveBeenCalledTimes(1);
});

it('fails when a picture cannot be read', async () => {
  vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 404 })));
  const root = document.createElement('div');
  root.innerHTML = '<img src="/assets/missing.png">';
  await expect(inlineImages(root)).rejects.toThrow('404');
});
