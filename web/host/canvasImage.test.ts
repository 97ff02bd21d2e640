import { canvasImageDataUrl, loadCanvasImage } from './canvasImage';

afterEach(() => vi.unstubAllGlobals());

describe('canvas pictures', () => {
  it.each([
    ['a picture of the app scheme', 'tempovia://localhost/assets/fur.svg', 'anonymous'],
    ['a data address', 'data:image/svg+xml,%3Csvg%2F%3E', null],
    ['a blob address', 'blob:tempovia://localhost/1234', null],
  ])('loads %s so a canvas it is drawn into stays readable', async (_name, src, crossOrigin) => {
    const created: HTMLImageElement[] = [];
    const RealImage = Image;
    vi.stubGlobal('Image', function FakeImage() {
      const image = new RealImage();
      created.push(image);
      return image;
    });
    const loading = loadCanvasImage(src);
    const [image] = created;
    expect(image.getAttribute('crossorigin')).toBe(crossOrigin);
    image.dispatchEvent(new Event('load'));
    await expect(loading).resolves.toBe(image);
  });

  it('fails when the picture does not load', async () => {
    const created: HTMLImageElement[] = [];
    const RealImage = Image;
    vi.stubGlobal('Image', function FakeImage() {
      const image = new RealImage();
      created.push(image);
      return image;
    });
    const loading = loadCanvasImage('/assets/missing.png');
    created[0].dispatchEvent(new Event('error'));
    await expect(loading).rejects.toThrow('/assets/missing.png');
  });

  it('gives pictures as data addresses of their own type', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(new Uint8Array([1, 2, 3]), { headers: { 'content-type': 'image/svg+xml; charset=utf-8' } })));
    await expect(canvasImageDataUrl('/assets/a.svg')).resolves.toBe('data:image/svg+xml;base64,AQID');
    await expect(canvasImageDataUrl('data:image/png;base64,AA==')).resolves.toBe('data:image/png;base64,AA==');
  });
});
