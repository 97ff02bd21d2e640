// Which physical key codes may be bound as taps, pedals or the wireless
// button, and how they are labelled.

const LABELS: Readonly<Record<string, string>> = {
  Space: '空格',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Backquote: '`',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Backslash: '\\',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
  IntlBackslash: '国际键 \\',
  NumpadDecimal: '小键盘 .',
  NumpadAdd: '小键盘 +',
  NumpadSubtract: '小键盘 -',
  NumpadMultiply: '小键盘 *',
  NumpadDivide: '小键盘 /',
};

export const UNSET_LABEL = '未设置';

const LETTER = /^Key([A-Z])$/;
const DIGIT = /^Digit([0-9])$/;
const NUMPAD_DIGIT = /^Numpad([0-9])$/;
const PEDAL_FUNCTION = /^F(1[3-9]|2[0-4])$/;
const FUNCTION_KEY = /^F\d+$/;

export function isTapKey(code: unknown): code is string {
  if (typeof code !== 'string') return false;
  return LETTER.test(code) || DIGIT.test(code) || NUMPAD_DIGIT.test(code) || Object.hasOwn(LABELS, code);
}

export function isPedalKey(code: unknown): code is string {
  return isTapKey(code) || (typeof code === 'string' && PEDAL_FUNCTION.test(code));
}

export function isWirelessButtonKey(code: unknown): code is string {
  return code === 'Enter' || code === 'NumpadEnter' || isPedalKey(code);
}

export function keyLabel(code: unknown): string {
  if (typeof code !== 'string') return UNSET_LABEL;
  const letter = LETTER.exec(code) ?? DIGIT.exec(code);
  if (letter) return letter[1];
  const numpad = NUMPAD_DIGIT.exec(code);
  if (numpad) return `小键盘 ${numpad[1]}`;
  return Object.hasOwn(LABELS, code) ? LABELS[code] : UNSET_LABEL;
}

export function pedalKeyLabel(code: unknown): string {
  if (!isPedalKey(code)) return UNSET_LABEL;
  return FUNCTION_KEY.test(code) ? code : keyLabel(code);
}
