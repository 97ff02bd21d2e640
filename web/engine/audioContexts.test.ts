import { createAudioContext, KEEP_SOUNDING_LEVEL } from './audioContexts';

class StubContext {
  readonly destination = {};
  state = 'running';
  readonly sources: { offset: { value: number }; connected: unknown[]; started: boolean }[] = [];
  addEventListener(): void {}
  createConstantSource() {
    const source = {
      offset: { value: 1 },
      connected: [] as unknown[],
      started: false,
      connect(to: unknown) {
        this.connected.push(to);
      },
      start() {
        this.started = true;
      },
    };
    this.sources.push(source);
    return source;
  }
}

describe('createAudioContext', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('keeps the output sounding far below hearing, so no beat starts from silence', () => {
    vi.stubGlobal('AudioContext', StubContext);
    const context = createAudioContext() as unknown as StubContext;
    expect(context.sources).toHaveLength(1);
    const [source] = context.sources;
    expect(source.offset.value).toBe(KEEP_SOUNDING_LEVEL);
    expect(source.connected).toEqual([context.destination]);
    expect(source.started).toBe(true);
  });

  it('answers null where the page has no Web Audio', () => {
    vi.stubGlobal('AudioContext', undefined);
    expect(createAudioContext()).toBeNull();
  });
});
