import { installFakeHost } from '../host/testing/fakeHost';
import { installZoomFitter, startViewportZoom, viewportZoomFor } from './viewportZoom';

describe('viewportZoomFor', () => {
  it.each([
    [1920, 1080, 1], [1280, 720, 1], [1024, 768, 0.8], [1000, 600, 0.78], [1280, 600, 0.83],
    [800, 520, 0.62], [640, 360, 0.6], [320, 200, 0.6], [832, 720, 0.65], [1280, 504, 0.7],
    [0, 720, 1], [1280, 0, 1], [-5, 720, 1], [Number.NaN, 720, 1],
  ])('%d x %d → %d', (w, h, zoom) => {
    expect(viewportZoomFor(w, h)).toBe(zoom);
  });
});

/** A window whose inner size shrinks with the zoom in force, as a web view's does. */
function fakeWindow(width: number, height: number) {
  const events = new EventTarget();
  const state = { width, height, zoom: 1 };
  // whole CSS pixels, as a web view reports them
  const win = {
    get innerWidth() {
      return Math.round(state.width / state.zoom);
    },
    get innerHeight() {
      return Math.round(state.height / state.zoom);
    },
    addEventListener: events.addEventListener.bind(events),
    document,
  } as unknown as Window;
  const resize = (w: number, h: number) => {
    state.width = w;
    state.height = h;
    events.dispatchEvent(new Event('resize'));
  };
  return { win, state, resize };
}

describe('zoom fitter', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.documentElement.removeAttribute('data-viewport-zoom');
  });

  function setup(width: number, height: number, answer: (z: number) => Promise<void> = () => Promise.resolve(), inForce = 1) {
    const w = fakeWindow(width, height);
    w.state.zoom = inForce;
    const requests: number[] = [];
    installZoomFitter(w.win, (z) => {
      requests.push(z);
      return answer(z).then(() => {
        w.state.zoom = z;
      });
    }, () => Promise.resolve(w.state.zoom));
    return { ...w, requests };
  }

  it('makes no request for a window of the design size', async () => {
    const { requests } = setup(1280, 720);
    await vi.runAllTimersAsync();
    expect(requests).toEqual([]);
  });

  it('fits once 150 ms after the last of a burst of resizes', async () => {
    const { requests, resize } = setup(1920, 1080);
    await vi.runAllTimersAsync();
    for (let i = 0; i < 5; i++) {
      resize(1024 + i, 768);
      await vi.advanceTimersByTimeAsync(100);
    }
    resize(1024, 768);
    await vi.advanceTimersByTimeAsync(149);
    expect(requests).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests).toEqual([0.8]);
    expect(document.documentElement.getAttribute('data-viewport-zoom')).toBe('0.8');
  });

  it('reads the inner size back at zoom 1 and makes no second request', async () => {
    const { requests, resize } = setup(1024, 768);
    await vi.runAllTimersAsync();
    expect(requests).toEqual([0.8]);
    resize(1024, 768);
    await vi.runAllTimersAsync();
    expect(requests).toEqual([0.8]);
  });

  it('returns to 1 for a minimised window and fits again when restored', async () => {
    const { requests, resize } = setup(1024, 768);
    await vi.runAllTimersAsync();
    resize(0, 0);
    await vi.runAllTimersAsync();
    resize(1000, 600);
    await vi.runAllTimersAsync();
    expect(requests).toEqual([0.8, 1, 0.78]);
  });

  it('keeps the zoom in force when the shell refuses, and tries again on the next resize', async () => {
    let refuse = true;
    const { requests, resize } = setup(1024, 768, () => (refuse ? Promise.reject('no') : Promise.resolve()));
    await vi.runAllTimersAsync();
    expect(document.documentElement.hasAttribute('data-viewport-zoom')).toBe(false);
    refuse = false;
    resize(1024, 768);
    await vi.runAllTimersAsync();
    expect(requests).toEqual([0.8, 0.8]);
    expect(document.documentElement.getAttribute('data-viewport-zoom')).toBe('0.8');
  });

  it.each<[string, number, number, number[]]>([
    // the page came back at 80 % in a small window, which was then maximised
    ['a page loaded again at 80 % in a maximised window returns to 1', 1920, 0.8, [1]],
    ['a page loaded again at 80 % in the same small window keeps it', 1024, 0.8, []],
    ['a page loaded again at 1 in a small window fits it', 1024, 1, [0.8]],
    // 1024 / 0.79 is 1296.2 CSS px, reported as 1296: times 0.79 that is 1023.84, not quite 80 %
    ['a page loaded again at 79 % in a window that fits 80 % fits 80 %', 1024, 0.79, [0.8]],
  ])('%s', async (_name, width, inForce, expected) => {
    const { requests } = setup(width, width === 1920 ? 1080 : 768, undefined, inForce);
    await vi.runAllTimersAsync();
    expect(requests).toEqual(expected);
  });

  it('fits to the newest size once a pending request ends, with one request in flight', async () => {
    let release: () => void = () => {};
    const { requests, resize } = setup(1024, 768, () => new Promise<void>((ok) => (release = ok)));
    // the zoom in force is read, then the first request goes out and waits
    await vi.advanceTimersByTimeAsync(0);
    resize(800, 520);
    await vi.advanceTimersByTimeAsync(150);
    expect(requests).toEqual([0.8]);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(requests).toEqual([0.8, 0.62]);
    release();
    await vi.runAllTimersAsync();
    expect(requests).toEqual([0.8, 0.62]);
    expect(document.documentElement.getAttribute('data-viewport-zoom')).toBe('0.62');
  });
});

describe('startViewportZoom', () => {
  it('never asks for a zoom in a plain browser', () => {
    const add = vi.spyOn(window, 'addEventListener');
    startViewportZoom();
    expect(add).not.toHaveBeenCalledWith('resize', expect.anything());
    add.mockRestore();
  });

  it('inside the shell fits at once through the webview plugin', async () => {
    const host = installFakeHost({ 'plugin:webview|set_webview_zoom': () => null, 'plugin:webview|webview_zoom': () => 1 });
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1024);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(768);
    startViewportZoom();
    await vi.waitFor(() => expect(document.documentElement.getAttribute('data-viewport-zoom')).toBe('0.8'));
    expect(host.calls).toEqual([
      { name: 'plugin:webview|webview_zoom', args: {}, headers: undefined },
      { name: 'plugin:webview|set_webview_zoom', args: { value: 0.8 }, headers: undefined },
    ]);
    vi.restoreAllMocks();
    host.uninstall();
    document.documentElement.removeAttribute('data-viewport-zoom');
  });

  it('never asks for a zoom on Android, even inside the shell', async () => {
    const host = installFakeHost({ 'plugin:webview|set_webview_zoom': () => null });
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Linux; Android 13)');
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(1024);
    startViewportZoom();
    await Promise.resolve();
    expect(host.calls).toEqual([]);
    vi.restoreAllMocks();
    host.uninstall();
  });
});
