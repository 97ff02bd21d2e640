import { isValidPhone, maskPhone, normalizePhone } from './phone';

describe('normalizePhone and isValidPhone', () => {
  it.each([
    ['13812345678', '13812345678', true],
    ['+86 138 1234 5678', '13812345678', true],
    ['+86-138-1234-5678', '13812345678', true],
    ['0086 13812345678', '13812345678', true],
    [' 138\t1234\n5678 ', '13812345678', true],
    ['8613812345678', '8613812345678', false],
    ['+8686 13812345678', '8613812345678', false],
    ['23812345678', '23812345678', false],
    ['1381234567', '1381234567', false],
    ['138123456789', '138123456789', false],
    ['1381234567a', '1381234567a', false],
    ['１３８１２３４５６７８', '１３８１２３４５６７８', false],
    ['', '', false],
  ])('%j → %j (valid %s)', (input, normalized, valid) => {
    expect(normalizePhone(input)).toBe(normalized);
    expect(isValidPhone(normalizePhone(input))).toBe(valid);
  });
});

describe('maskPhone', () => {
  it.each([
    ['13812345678', '138 **** 5678'],
    ['', '未填手机号'],
    [undefined, '未填手机号'],
    [null, '未填手机号'],
  ])('%j → %j', (phone, masked) => {
    expect(maskPhone(phone)).toBe(masked);
  });
});
