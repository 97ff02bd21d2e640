import { KeyTapTracker, isTextEntryTarget, resolveTapHand, type KeyEventLike, type TapMode } from './keyTapTracker';

const defaults = { left: 'F19', right: 'F20' };

describe('resolveTapHand: mode × key → hand', () => {
  it.each<[TapMode, KeyEventLike, string | undefined]>([
    ['single', { code: 'Space' }, 'left'],
    ['single', { code: 'F19' }, 'left'],
    ['single', { code: 'F20' }, 'left'],
    ['single', { code: 'KeyA' }, undefined],
    ['single', { code: 'KeyL' }, undefined],
    ['single', { code: 'Space', ctrlKey: true }, undefined],
    ['dual', { code: 'KeyA' }, 'left'],
    ['dual', { code: 'F19' }, 'left'],
    ['dual', { code: 'KeyL' }, 'right'],
    ['dual', { code: 'F20' }, 'right'],
    ['dual', { code: 'Space' }, undefined],
    ['dual', { code: 'KeyA', altKey: true }, undefined],
    ['dual', { code: 'KeyA', metaKey: true }, undefined],
  ])('%s %o → %s', (mode, event, hand) => {
    expect(resolveTapHand({ shiftKey: false, ...event } as KeyEventLike, mode, defaults)).toBe(hand);
  });

  it('ignores pedals that conflict with the tap keys', () => {
    expect(resolveTapHand({ code: 'KeyL' }, 'single', { left: 'KeyL' })).toBeUndefined();
    expect(resolveTapHand({ code: 'KeyA' }, 'single', { left: 'KeyA' })).toBe('left');
  });

  it('binds Space in dual mode only when it is a tap key', () => {
    expect(resolveTapHand({ code: 'Space' }, 'dual', defaults, { left: 'Space', right: 'KeyL' })).toBe('left');
  });
});

describe('KeyTapTracker', () => {
  type Step = ['down' | 'up', KeyEventLike, boolean?];
  const run = (tracker: KeyTapTracker, steps: Step[]) =>
    steps.map(([kind, event, text]) => {
      const r = kind === 'down' ? tracker.keydown(event, Boolean(text)) : tracker.keyup(event, Boolean(text));
      return [r.prevent, r.tap ? `${r.tap.hand}${r.tap.wireless ? '+w' : ''}` : '-'];
    });

  it.each<[string, TapMode, string | null, Step[], Array<[boolean, string]>]>([
    ['a held key taps once; repeats are swallowed', 'single', null,
      [['down', { code: 'Space' }], ['down', { code: 'Space', repeat: true }], ['down', { code: 'Space' }], ['up', { code: 'Space' }], ['down', { code: 'Space' }]],
      [[true, 'left'], [true, '-'], [true, '-'], [true, '-'], [true, 'left']]],
    ['shift does not block; control swallows and holds', 'dual', null,
      [['down', { code: 'KeyA', shiftKey: true } as KeyEventLike], ['up', { code: 'KeyA' }], ['down', { code: 'KeyA', ctrlKey: true }], ['down', { code: 'KeyA' }], ['up', { code: 'KeyA' }], ['down', { code: 'KeyA' }]],
      [[true, 'left'], [true, '-'], [true, '-'], [true, '-'], [true, '-'], [true, 'left']]],
    ['keys without a hand pass through', 'single', null,
      [['down', { code: 'KeyA' }], ['up', { code: 'KeyA' }]],
      [[false, '-'], [false, '-']]],
    ['a text field keeps its keys', 'single', null,
      [['down', { code: 'Space' }, true], ['up', { code: 'Space' }, true], ['down', { code: 'Space' }]],
      [[false, '-'], [false, '-'], [true, 'left']]],
    ['the wireless button taps left in both modes, over the pedals', 'dual', 'F20',
      [['down', { code: 'F20' }], ['down', { code: 'F19' }]],
      [[true, 'left+w'], [true, 'left']]],
    ['the wireless button in single mode', 'single', 'Enter',
      [['down', { code: 'Enter' }], ['up', { code: 'Enter' }], ['down', { code: 'Enter', repeat: true }]],
      [[true, 'left+w'], [true, '-'], [true, '-']]],
    ['an invalid wireless key is ignored', 'single', 'F5',
      [['down', { code: 'F5' }]],
      [[false, '-']]],
  ])('%s', (_name, mode, wireless, steps, results) => {
    expect(run(new KeyTapTracker(mode, defaults, undefined, wireless), steps)).toEqual(results);
  });

  it('forgets held keys on reset (focus lost)', () => {
    const tracker = new KeyTapTracker('single', defaults);
    expect(tracker.keydown({ code: 'Space' }, false).tap).toBeDefined();
    expect(tracker.keydown({ code: 'Space' }, false).tap).toBeUndefined();
    tracker.reset();
    expect(tracker.keydown({ code: 'Space' }, false).tap).toBeDefined();
  });
});

describe('isTextEntryTarget', () => {
  it.each([
    ['<input id="t">', true], ['<textarea id="t"></textarea>', true], ['<select id="t"></select>', true],
    ['<div contenteditable="true"><span id="t"></span></div>', true], ['<div contenteditable=""><b id="t"></b></div>', true],
    ['<div contenteditable="false"><span id="t"></span></div>', false], ['<div role="textbox"><i id="t"></i></div>', true],
    ['<button id="t">x</button>', false],
  ])('%s → %s', (html, expected) => {
    document.body.innerHTML = html;
    expect(isTextEntryTarget(document.getElementById('t'))).toBe(expected);
  });

  it('is false for the window and for nothing', () => {
    expect(isTextEntryTarget(window)).toBe(false);
    expect(isTextEntryTarget(null)).toBe(false);
  });
});
