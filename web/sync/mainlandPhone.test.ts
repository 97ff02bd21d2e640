import { normalizeMainlandPhone } from './mainlandPhone';

describe('normalizeMainlandPhone', () => {
  it.each<[string, unknown, string | null]>([
    ['bare number', '13800138000', '13800138000'],
    ['+86, spaces, hyphens and brackets', '+86 (138) 0013-8000', '13800138000'],
    ['0086 prefix', '0086 138 0013 8000', '13800138000'],
    ['86 prefix on 13 characters', '8613800138000', '13800138000'],
    ['86 prefix on 12 characters stays', '861380013800', null],
    ['tab and full-width space removed', '138\t0013\u30008000', '13800138000'],
    ['second digit 2', '12800138000', null],
    ['second digit 9', '19900138000', '19900138000'],
    ['ten digits', '1380013800', null],
    ['twelve digits', '138001380001', null],
    ['letters', '1380013800a', null],
    ['full-width digits', '１３８００１３８０００', null],
    ['number value', 13800138000, '13800138000'],
    ['boolean', true, null],
    ['null', null, null],
    ['object', { phone: '13800138000' }, null],
  ])('%s', (_name, input, expected) => {
    expect(normalizeMainlandPhone(input)).toBe(expected);
  });
});
