// A zone west of UTC: a date parsed as UTC midnight would land on the day before.
process.env.TZ = 'America/New_York';

import { ageFromBirthDate, newParticipant } from './participants';

describe('ageFromBirthDate', () => {
  it('runs in a zone away from UTC', () => {
    expect(new Date(2024, 0, 1).getTimezoneOffset()).not.toBe(0);
  });

  it.each([
    { birth: '2016-03-05', now: [2026, 2, 4, 23, 59], age: 9 },
    { birth: '2016-03-05', now: [2026, 2, 5, 0, 0], age: 10 },
    { birth: '2016-03-05', now: [2026, 1, 28, 12, 0], age: 9 },
    { birth: '2016-03-05', now: [2026, 3, 1, 0, 0], age: 10 },
    { birth: '2016-02-29', now: [2025, 1, 28, 12, 0], age: 8 },
    { birth: '2016-02-29', now: [2025, 2, 1, 0, 0], age: 9 },
    { birth: '2016-02-29', now: [2024, 1, 29, 0, 0], age: 8 },
    { birth: '2016-01-01', now: [2025, 11, 31, 23, 30], age: 9 },
  ])('born $birth is $age at local $now', ({ birth, now, age }) => {
    const [y, m, d, h, min] = now;
    expect(ageFromBirthDate(birth, new Date(y, m, d, h, min))).toBe(age);
  });

  it.each([undefined, null, '', 'someday'])('gives nothing for %j', (value) => {
    expect(ageFromBirthDate(value)).toBeUndefined();
  });
});

describe('newParticipant', () => {
  it('trims the name and leaves the load to add notes and archived', () => {
    const p = newParticipant('  小红 ', '', undefined, 'acc');
    expect(p).toMatchObject({ accountId: 'acc', name: '小红', gender: 'unspecified' });
    expect(p).not.toHaveProperty('birthDate');
    expect(p).not.toHaveProperty('notes');
    expect(p.createdAt).toBe(p.updatedAt);
    expect(p.id).toMatch(/^[0-9a-f-]{36}$/);
  });
});
