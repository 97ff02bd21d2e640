import { isPedalKey, isTapKey, isWirelessButtonKey, keyLabel, pedalKeyLabel } from './keyCodes';

describe('key classes', () => {
  it.each<[unknown, boolean, boolean, boolean]>([
    ['KeyA', true, true, true], ['KeyZ', true, true, true], ['Digit0', true, true, true], ['Numpad9', true, true, true],
    ['Space', true, true, true], ['ArrowLeft', true, true, true], ['Slash', true, true, true], ['IntlBackslash', true, true, true],
    ['NumpadDivide', true, true, true],
    ['F13', false, true, true], ['F24', false, true, true], ['F19', false, true, true],
    ['F12', false, false, false], ['F25', false, false, false], ['F1', false, false, false],
    ['Enter', false, false, true], ['NumpadEnter', false, false, true],
    ['Escape', false, false, false], ['Tab', false, false, false], ['ShiftLeft', false, false, false],
    ['ControlLeft', false, false, false], ['Keya', false, false, false], ['NumpadEqual', false, false, false],
    [42, false, false, false], [null, false, false, false], [undefined, false, false, false],
  ])('%o: tap %s, pedal %s, wireless %s', (code, tap, pedal, wireless) => {
    expect(isTapKey(code)).toBe(tap);
    expect(isPedalKey(code)).toBe(pedal);
    expect(isWirelessButtonKey(code)).toBe(wireless);
  });
});

describe('labels', () => {
  it.each([
    ['KeyQ', 'Q'], ['Digit7', '7'], ['Numpad7', '小键盘 7'], ['Space', '空格'], ['ArrowUp', '↑'], ['ArrowDown', '↓'],
    ['ArrowLeft', '←'], ['ArrowRight', '→'], ['Backquote', '`'], ['Minus', '-'], ['Equal', '='], ['BracketLeft', '['],
    ['BracketRight', ']'], ['Backslash', '\\'], ['Semicolon', ';'], ['Quote', "'"], ['Comma', ','], ['Period', '.'],
    ['Slash', '/'], ['IntlBackslash', '国际键 \\'], ['NumpadDecimal', '小键盘 .'], ['NumpadAdd', '小键盘 +'],
    ['NumpadSubtract', '小键盘 -'], ['NumpadMultiply', '小键盘 *'], ['NumpadDivide', '小键盘 /'],
    ['Escape', '未设置'], ['F19', '未设置'], ['toString', '未设置'],
  ])('keyLabel(%s) is %s', (code, label) => {
    expect(keyLabel(code)).toBe(label);
  });

  it.each<[unknown, string]>([['F19', 'F19'], ['F13', 'F13'], ['KeyQ', 'Q'], ['Space', '空格'], ['F5', '未设置'], [undefined, '未设置'], ['Enter', '未设置']])(
    'pedalKeyLabel(%o) is %s', (code, label) => {
      expect(pedalKeyLabel(code)).toBe(label);
    },
  );
});
