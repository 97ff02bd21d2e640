import {
  KEY_BINDINGS_INVALID, KEY_BINDINGS_KEY, KEY_BINDINGS_SAME, LEFT_PEDAL_CONFLICT, PEDALS_INVALID, PEDALS_SAME,
  PEDAL_BINDINGS_KEY, PEDAL_KEY_INVALID, RIGHT_PEDAL_CONFLICT, WIRELESS_BUTTON_KEY, clearPedalBindings,
  defaultKeyBindings, isDefaultPedalBindings, loadKeyBindings, loadPedalBindings, loadWirelessButtonKey,
  saveKeyBindings, savePedalBindings, saveWirelessButtonKey, validateKeyBindings, validatePedalBindings,
  type KeyBindings,
} from './keyBindings';
import { breakStorage } from './testing/storage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('validateKeyBindings', () => {
  it.each<[KeyBindings | null, string | undefined]>([
    [{ left: 'KeyA', right: 'KeyL' }, undefined],
    [{ left: 'Space', right: 'Digit1' }, undefined],
    [null, KEY_BINDINGS_INVALID],
    [{ left: 'Enter', right: 'KeyL' }, KEY_BINDINGS_INVALID],
    [{ left: 'KeyA', right: 'F19' }, KEY_BINDINGS_INVALID],
    [{ left: 'Escape', right: 'Escape' }, KEY_BINDINGS_INVALID],
    [{ left: 'KeyA', right: 'KeyA' }, KEY_BINDINGS_SAME],
  ])('%o gives %s', (bindings, message) => {
    expect(validateKeyBindings(bindings)).toBe(message);
  });
});

describe('validatePedalBindings, first failure wins', () => {
  const keys = { left: 'KeyA', right: 'KeyL' };
  it.each<[unknown, string | undefined]>([
    [null, PEDALS_INVALID],
    ['F19', PEDALS_INVALID],
    [['F19', 'F20'], PEDALS_INVALID],
    [{ left: 'F19', right: 'F20' }, undefined],
    [{ left: 'F19' }, undefined],
    [{}, undefined],
    [{ left: '' }, PEDAL_KEY_INVALID],
    [{ right: null }, PEDAL_KEY_INVALID],
    [{ left: 'F5', right: 'F5' }, PEDAL_KEY_INVALID],
    [{ left: 'F19', right: 'F19' }, PEDALS_SAME],
    [{ left: 'KeyL', right: 'KeyL' }, PEDALS_SAME],
    [{ left: 'KeyL', right: 'F20' }, LEFT_PEDAL_CONFLICT],
    [{ left: 'KeyL', right: 'KeyA' }, LEFT_PEDAL_CONFLICT],
    [{ left: 'F19', right: 'KeyA' }, RIGHT_PEDAL_CONFLICT],
    [{ left: 'KeyA', right: 'KeyL' }, undefined],
    [{ left: 'KeyA', right: 'F20' }, undefined],
    [{ right: 'KeyL' }, undefined],
  ])('%o gives %s', (pedals, message) => {
    expect(validatePedalBindings(pedals, keys)).toBe(message);
  });

  it('checks against the stored tap keys by default', () => {
    localStorage.setItem(KEY_BINDINGS_KEY, '{"left":"KeyQ","right":"KeyP"}');
    expect(validatePedalBindings({ left: 'KeyP' })).toBe(LEFT_PEDAL_CONFLICT);
    expect(validatePedalBindings({ left: 'KeyL' })).toBeUndefined();
  });
});

describe('loaders', () => {
  it.each<[string | null, KeyBindings]>([
    [null, { left: 'KeyA', right: 'KeyL' }],
    ['{"left":"KeyQ","right":"KeyP","extra":1}', { left: 'KeyQ', right: 'KeyP' }],
    ['{"left":"KeyQ","right":"KeyQ"}', { left: 'KeyA', right: 'KeyL' }],
    ['not json', { left: 'KeyA', right: 'KeyL' }],
    ['null', { left: 'KeyA', right: 'KeyL' }],
  ])('key bindings stored as %s', (text, bindings) => {
    if (text !== null) localStorage.setItem(KEY_BINDINGS_KEY, text);
    const loaded = loadKeyBindings();
    expect(loaded).toEqual(bindings);
    expect(loaded).not.toBe(defaultKeyBindings);
  });

  it.each<[string | null, object]>([
    [null, { left: 'F19', right: 'F20' }],
    ['{"right":"F14"}', { right: 'F14' }],
    ['{"left":"F13","right":"F14","x":1}', { left: 'F13', right: 'F14' }],
    ['{}', { left: 'F19', right: 'F20' }],
    ['{"left":"KeyL"}', { left: 'F19', right: 'F20' }],
    ['[1]', { left: 'F19', right: 'F20' }],
    ['oops', { left: 'F19', right: 'F20' }],
  ])('pedals stored as %s', (text, pedals) => {
    if (text !== null) localStorage.setItem(PEDAL_BINDINGS_KEY, text);
    expect(loadPedalBindings()).toEqual(pedals);
  });

  it('gives the normalised fallback for unusable pedals', () => {
    localStorage.setItem(PEDAL_BINDINGS_KEY, 'oops');
    expect(loadPedalBindings({ left: 'F15', right: '' })).toEqual({ left: 'F15' });
  });

  it.each<[string | null, string | null, string | null]>([
    [null, null, null],
    [null, 'F19', 'F19'],
    ['', 'F19', null],
    ['Enter', null, 'Enter'],
    ['F12', null, null],
    ['F24', null, 'F24'],
  ])('wireless button stored as %o (fallback %o) gives %o', (text, fallback, key) => {
    if (text !== null) localStorage.setItem(WIRELESS_BUTTON_KEY, text);
    expect(loadWirelessButtonKey(fallback)).toBe(key);
  });

  it('gives defaults when storage throws', () => {
    breakStorage();
    expect(loadKeyBindings()).toEqual({ left: 'KeyA', right: 'KeyL' });
    expect(loadPedalBindings()).toEqual({ left: 'F19', right: 'F20' });
    expect(loadWirelessButtonKey('F19')).toBeNull();
  });
});

describe('savers verify by reading back', () => {
  it('saves valid bindings in their fixed key order', () => {
    expect(saveKeyBindings({ right: 'KeyP', left: 'KeyQ' })).toBe(true);
    expect(localStorage.getItem(KEY_BINDINGS_KEY)).toBe('{"left":"KeyQ","right":"KeyP"}');
    expect(savePedalBindings({ right: 'F14', left: '' as unknown as undefined })).toBe(false);
    expect(savePedalBindings({ right: 'F14' })).toBe(true);
    expect(localStorage.getItem(PEDAL_BINDINGS_KEY)).toBe('{"right":"F14"}');
  });

  it.each([
    ['invalid key bindings', () => saveKeyBindings({ left: 'KeyA', right: 'KeyA' })],
    ['conflicting pedals', () => savePedalBindings({ left: 'KeyL' })],
    ['a non-button wireless key', () => saveWirelessButtonKey('F5')],
  ])('refuses %s without writing', (_name, save) => {
    expect(save()).toBe(false);
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['key bindings', () => saveKeyBindings({ left: 'KeyQ', right: 'KeyP' })],
    ['pedals', () => savePedalBindings({ left: 'F13' })],
    ['wireless button', () => saveWirelessButtonKey('Enter')],
    ['pedal reset', () => clearPedalBindings()],
  ])('%s: a throwing storage gives false', (_name, save) => {
    breakStorage();
    expect(save()).toBe(false);
  });

  it('reports false when the entry does not come back as written', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockReturnValue('{"left":"KeyZ","right":"KeyP"}');
    expect(saveKeyBindings({ left: 'KeyQ', right: 'KeyP' })).toBe(false);
  });

  it('binds and unbinds the wireless button', () => {
    expect(saveWirelessButtonKey('NumpadEnter')).toBe(true);
    expect(localStorage.getItem(WIRELESS_BUTTON_KEY)).toBe('NumpadEnter');
    expect(saveWirelessButtonKey(null)).toBe(true);
    expect(localStorage.getItem(WIRELESS_BUTTON_KEY)).toBe('');
    expect(loadWirelessButtonKey('F19')).toBeNull();
  });

  it('clears the pedals back to the default', () => {
    savePedalBindings({ left: 'F20', right: 'F19' });
    expect(isDefaultPedalBindings(loadPedalBindings())).toBe(false);
    expect(clearPedalBindings()).toBe(true);
    expect(isDefaultPedalBindings(loadPedalBindings())).toBe(true);
  });
});
