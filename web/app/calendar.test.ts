import { isSameLocalDay, localDayKey, localDayStart, mondayWeekStart, previousWeekStart } from './calendar';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe('local days', () => {
  it('starts a day at local midnight and names it', () => {
    expect(localDayStart(local(2026, 3, 5, 23, 59))).toEqual(local(2026, 3, 5));
    expect(localDayKey(local(2026, 3, 5, 0, 1))).toBe('2026-03-05');
  });

  it.each([
    [local(2026, 3, 5, 0, 0), local(2026, 3, 5, 23, 59), true],
    [local(2026, 3, 5, 23, 59), local(2026, 3, 6, 0, 0), false],
  ])('%s and %s on one day: %s', (a, b, same) => {
    expect(isSameLocalDay(a, b)).toBe(same);
  });

  it('gives nothing for a date that does not parse', () => {
    expect(localDayStart('not a date')).toBeUndefined();
    expect(isSameLocalDay('x', 'x')).toBe(false);
  });
});

describe('Monday weeks', () => {
  it.each([
    ['a Monday at midnight', local(2026, 3, 30), local(2026, 3, 30)],
    ['a Wednesday', local(2026, 4, 1, 12), local(2026, 3, 30)],
    ['a Sunday late evening', local(2026, 4, 5, 23, 59), local(2026, 3, 30)],
    ['the next Monday', local(2026, 4, 6, 0, 0), local(2026, 4, 6)],
  ])('%s', (_name, at, monday) => {
    expect(mondayWeekStart(at)).toEqual(monday);
  });

  it('puts last week seven times 24 hours earlier', () => {
    const monday = local(2026, 3, 30);
    expect(monday.getTime() - previousWeekStart(monday).getTime()).toBe(604_800_000);
  });
});
