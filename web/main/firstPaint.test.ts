import { afterFirstPaint, afterParse } from './firstPaint';

describe('afterFirstPaint', () => {
  const fakeWindow = (visibility: DocumentVisibilityState) => {
    const frames: FrameRequestCallback[] = [];
    const doc = new EventTarget() as Document & { visibilityState: DocumentVisibilityState };
    doc.visibilityState = visibility;
    const win = {
      document: doc,
      requestAnimationFrame: (cb: FrameRequestCallback) => frames.push(cb),
      setTimeout: (cb: () => void, ms: number) => setTimeout(cb, ms),
      clearTimeout: (id: ReturnType<typeof setTimeout>) => clearTimeout(id),
    } as unknown as Window;
    const nextFrame = () => frames.splice(0).forEach((cb) => cb(0));
    const hide = () => {
      doc.visibilityState = 'hidden';
      doc.dispatchEvent(new Event('visibilitychange'));
    };
    return { win, nextFrame, hide };
  };
  const settled = async (promise: Promise<void>) => {
    let done = false;
    void promise.then(() => (done = true));
    await Promise.resolve();
    await Promise.resolve();
    return () => done;
  };
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('resolves once two frames have been painted, not after one', async () => {
    const { win, nextFrame } = fakeWindow('visible');
    let done = false;
    void afterFirstPaint(win).then(() => (done = true));
    nextFrame();
    await Promise.resolve();
    expect(done).toBe(false);
    nextFrame();
    await Promise.resolve();
    expect(done).toBe(true);
  });

  it('waits for frames well beyond a slow first frame while the page is visible', async () => {
    const { win } = fakeWindow('visible');
    const done = await settled(afterFirstPaint(win));
    await vi.advanceTimersByTimeAsync(500);
    expect(done()).toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    expect(done()).toBe(true);
  });

  it.each([
    ['is hidden from the start', 'hidden', false],
    ['becomes hidden while waiting', 'visible', true],
  ] as const)('resolves without any frame when the page %s', async (_label, visibility, hideLater) => {
    const { win, hide } = fakeWindow(visibility);
    const done = await settled(afterFirstPaint(win));
    if (hideLater) {
      expect(done()).toBe(false);
      hide();
      await Promise.resolve();
    }
    expect(done()).toBe(true);
  });
});

describe('afterParse', () => {
  it.each([
    ['loading', false],
    ['interactive', true],
    ['complete', true],
  ] as const)('while the document is %s resolves at once: %s', async (state, atOnce) => {
    const doc = new EventTarget() as Document & { readyState: DocumentReadyState };
    doc.readyState = state;
    let done = false;
    void afterParse(doc).then(() => (done = true));
    await Promise.resolve();
    expect(done).toBe(atOnce);
    doc.dispatchEvent(new Event('DOMContentLoaded'));
    await Promise.resolve();
    expect(done).toBe(true);
  });
});
