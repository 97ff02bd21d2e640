import { ageInYears, birthDateFromFields, dateFieldDigits, monthComplete } from './birthDate';

const now = new Date(2026, 2, 14, 15, 0);

describe('birthDateFromFields', () => {
  it.each([
    ['all empty', '', '', '', { valid: true }],
    ['a real date, padded', '2015', '2', '28', { valid: true, birthDate: '2015-02-28' }],
    ['two-digit month', '2015', '02', '28', { valid: true, birthDate: '2015-02-28' }],
    ['today', '2026', '3', '14', { valid: true, birthDate: '2026-03-14' }],
    ['1900 itself', '1900', '1', '1', { valid: true, birthDate: '1900-01-01' }],
    ['February 30', '2015', '2', '30', { valid: false }],
    ['tomorrow', '2026', '3', '15', { valid: false }],
    ['three-digit year', '201', '1', '1', { valid: false }],
    ['before 1900', '1899', '12', '31', { valid: false }],
    ['month missing', '2015', '', '3', { valid: false }],
    ['year missing', '', '5', '3', { valid: false }],
    ['month 13', '2015', '13', '1', { valid: false }],
  ])('%s', (_name, year, month, day, expected) => {
    expect(birthDateFromFields(year, month, day, now)).toEqual(expected);
  });
});

describe('form fields', () => {
  it.each([
    ['20a1x5', 4, '2015'],
    ['123456', 4, '1234'],
    ['0３7', 2, '07'],
    ['', 2, ''],
  ])('%s keeps digits only, at most %s', (text, max, expected) => {
    expect(dateFieldDigits(text, max)).toBe(expected);
  });

  it.each([
    ['1', false],
    ['0', false],
    ['2', true],
    ['01', true],
    ['12', true],
  ])('month %s moves on to the day: %s', (month, expected) => {
    expect(monthComplete(month)).toBe(expected);
  });

  it('counts the age in years of 365.25 days', () => {
    expect(ageInYears('2016-03-14', now)).toBe(10);
    expect(ageInYears('2016-03-15', now)).toBe(9);
    expect(ageInYears('bad', now)).toBeUndefined();
  });
});
