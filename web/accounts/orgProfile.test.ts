import { fitWithin, pickSmaller } from '../app/imageDownscale';
import { loadOrgProfile, orgProfileChangedEvent, orgProfileKey, saveOrgProfile } from './orgProfile';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('loadOrgProfile', () => {
  it.each([
    { stored: undefined, profile: { name: '' } },
    { stored: 'not json', profile: { name: '' } },
    { stored: '[]', profile: { name: '' } },
    { stored: '{"name":5}', profile: { name: '' } },
    { stored: '{"name":"星光","color":"red","logo":3,"qr":"data:q"}', profile: { name: '星光', qr: 'data:q' } },
    { stored: '{"name":"星光","color":"#AbCdEf","logo":"data:l"}', profile: { name: '星光', logo: 'data:l', color: '#AbCdEf' } },
  ])('reads $stored as $profile', ({ stored, profile }) => {
    if (stored !== undefined) localStorage.setItem(orgProfileKey, stored);
    expect(loadOrgProfile()).toEqual(profile);
  });
});

describe('saveOrgProfile', () => {
  it('writes and announces the change', () => {
    const heard = vi.fn();
    window.addEventListener(orgProfileChangedEvent, heard);
    saveOrgProfile({ name: '星光' });
    window.removeEventListener(orgProfileChangedEvent, heard);
    expect(localStorage.getItem(orgProfileKey)).toBe('{"name":"星光"}');
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('lets a refused write reach the caller without an announcement', () => {
    const heard = vi.fn();
    window.addEventListener(orgProfileChangedEvent, heard);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => saveOrgProfile({ name: 'x' })).toThrow();
    window.removeEventListener(orgProfileChangedEvent, heard);
    expect(heard).not.toHaveBeenCalled();
  });
});

describe('picture downscaling', () => {
  it.each([
    { w: 2000, h: 1000, max: 512, want: { width: 512, height: 256 } },
    { w: 300, h: 600, max: 512, want: { width: 256, height: 512 } },
    { w: 200, h: 100, max: 512, want: { width: 200, height: 100 } },
  ])('fits $w x $h within $max', ({ w, h, max, want }) => expect(fitWithin(w, h, max)).toEqual(want));

  it('keeps the original when redrawing does not make it smaller', () => {
    expect(pickSmaller('data:abcdef', 'data:abc')).toBe('data:abc');
    expect(pickSmaller('data:abc', 'data:abcdef')).toBe('data:abc');
    expect(pickSmaller('data:abc', undefined)).toBe('data:abc');
  });
});
