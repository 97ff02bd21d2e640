import { checkIsoTime, checkText, isoInstant, requireObject } from './packageFields';

describe('checkText', () => {
  const tooLong = '姓名 应为 1～80 字符的文字。';
  it.each<[string, unknown, string | null]>([
    ['exactly 80 characters', 'a'.repeat(80), 'a'.repeat(80)],
    ['trimmed', '  小明 \u3000', '小明'],
    ['tab inside allowed', '小\t明', '小\t明'],
    ['line feed and carriage return allowed', '小\r\n明', '小\r\n明'],
    ['no-break space and byte-order mark trimmed', '\u00a0\ufeff小明\u00a0', '小明'],
  ])('accepts %s', (_name, input, expected) => {
    expect(checkText(input, '姓名', 80)).toBe(expected);
  });

  it.each<[string, unknown]>([
    ['81 characters', 'a'.repeat(81)],
    ['81 characters ending in a space', `${'a'.repeat(80)} `],
    ['a bell character', '小\u0007明'],
    ['a delete character', '小\u007f明'],
    ['a vertical tab', '小\u000b明'],
    ['empty text', ''],
    ['white space only', ' \u3000\n'],
    ['a number', 5],
    ['null when required', null],
    ['missing when required', undefined],
  ])('refuses %s', (_name, input) => {
    expect(() => checkText(input, '姓名', 80)).toThrow(tooLong);
  });

  it('counts UTF-16 units, so a character outside the BMP counts two', () => {
    expect(checkText('😀'.repeat(40), '姓名', 80)).toBe('😀'.repeat(40));
    expect(() => checkText(`${'😀'.repeat(40)}a`, '姓名', 80)).toThrow(tooLong);
  });

  it('gives null for an absent optional value and 160 as default maximum', () => {
    expect(checkText(null, '备注', 3000, true)).toBeNull();
    expect(checkText(undefined, '备注', 3000, true)).toBeNull();
    expect(() => checkText('', '备注', 3000, true)).toThrow('备注 应为 1～3000 字符的文字。');
    expect(() => checkText('x'.repeat(161), '任务 ID')).toThrow('任务 ID 应为 1～160 字符的文字。');
  });
});

describe('checkIsoTime', () => {
  it.each([
    '2024-05-01T08:00:00+08:00',
    '2024-05-01T08:00:00.5Z',
    '2024-05-01T08:00:00.123Z',
    '2024-05-01T08:00:00-05:30',
    '2024-02-29T23:59:59Z',
  ])('accepts %s', (text) => {
    expect(checkIsoTime(`  ${text} `, '开始时间')).toBe(text);
  });

  it.each([
    '2024-05-01T08:00:00',
    '2024-05-01 08:00:00Z',
    '2024-05-01T08:00Z',
    '2024-05-01T08:00:00.1234Z',
    '2024-13-01T08:00:00Z',
    '2023-02-29T08:00:00Z',
    '2024-04-31T08:00:00Z',
    '2024-05-01T24:00:00Z',
    '2024-05-01T08:60:00Z',
    '2024-05-01T08:00:00z',
    '2024-05-01T08:00:00+0800',
    '２０２４-05-01T08:00:00Z',
  ])('refuses %s', (text) => {
    expect(() => checkIsoTime(text, '开始时间')).toThrow('开始时间 必须是带时区的 ISO 时间。');
  });

  it('applies the text rule first, with maximum 40', () => {
    expect(() => checkIsoTime(42, '导出时间')).toThrow('导出时间 应为 1～40 字符的文字。');
    expect(() => checkIsoTime(`2024-05-01T08:00:00Z${' '.repeat(21)}`, '导出时间')).toThrow('导出时间 应为 1～40 字符的文字。');
    expect(() => checkIsoTime(null, '导出时间')).toThrow('导出时间 应为 1～40 字符的文字。');
    expect(checkIsoTime(null, '结束时间', true)).toBeNull();
  });

  it('reads instants with their zones', () => {
    expect(isoInstant('2024-05-01T08:00:00+08:00')).toBe(Date.parse('2024-05-01T00:00:00Z'));
    expect(isoInstant('2024-05-01T00:00:00.5Z')).toBe(Date.parse('2024-05-01T00:00:00.500Z'));
    expect(isoInstant('0050-01-01T00:00:00Z')).toBe(Date.parse('0050-01-01T00:00:00Z'));
  });
});

describe('requireObject', () => {
  it.each<[string, unknown]>([
    ['null', null],
    ['a list', []],
    ['a text', 'x'],
  ])('refuses %s', (_name, value) => {
    expect(() => requireObject(value, 'person')).toThrow('person 必须是对象。');
  });
});
