import { applyPlatformAdaptation, arrayAt, isAndroid, uuidFromBytes } from './platform';

describe('platform adaptation', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.documentElement.removeAttribute('data-platform');
  });

  it.each([
    ['Mozilla/5.0 (Linux; Android 13; Pad) AppleWebKit/537.36', true],
    ['mozilla/5.0 (linux; ANDROID 9)', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Version/17.0 Safari/605.1.15', false],
  ])('%s → android %s', (agent, expected) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    expect(isAndroid()).toBe(expected);
    applyPlatformAdaptation();
    expect(document.documentElement.getAttribute('data-platform')).toBe(expected ? 'android' : null);
  });

  it('marks the desktop shell, whose fonts the style sheet names apart', () => {
    window.__HOST__ = {} as never;
    try {
      applyPlatformAdaptation();
      expect(document.documentElement.getAttribute('data-platform')).toBe('desktop');
    } finally {
      delete window.__HOST__;
    }
  });

  it('builds a version-4 UUID from random bytes', () => {
    expect(uuidFromBytes(new Uint8Array(16).fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(uuidFromBytes(new Uint8Array(16))).toBe('00000000-0000-4000-8000-000000000000');
  });

  it.each([
    [0, 'a'], [2, 'c'], [-1, 'c'], [-3, 'a'], [3, undefined], [-4, undefined],
    [1.9, 'b'], [-1.9, 'c'], ['1', 'b'], ['x', 'a'], [undefined, 'a'],
  ])('at(%j) → %j', (index, expected) => {
    expect(arrayAt.call(['a', 'b', 'c'], index)).toBe(expected);
  });
});
