import { perHistory, perRecord } from './recordMemo';

describe('perRecord', () => {
  it('works a value out once per record, undefined included', () => {
    const work = vi.fn((r: { n: number }) => (r.n > 0 ? r.n * 2 : undefined));
    const twice = perRecord(work);
    const a = { n: 2 };
    const b = { n: 0 };
    expect([twice(a), twice(a), twice(b), twice(b)]).toEqual([4, 4, undefined, undefined]);
    expect(work).toHaveBeenCalledTimes(2);
    expect(twice({ n: 2 })).toBe(4); // an equal but other record is its own
    expect(work).toHaveBeenCalledTimes(3);
  });

  it('works everything out again once what else the value depends on has changed', () => {
    vi.useFakeTimers();
    try {
      let zone = 'A';
      const work = vi.fn((r: { n: number }) => `${zone}${r.n}`);
      const named = perRecord(work, () => zone);
      const a = { n: 1 };
      expect(named(a)).toBe('A1');
      zone = 'B';
      expect(named(a)).toBe('A1'); // asked again only a second later
      vi.advanceTimersByTime(1000);
      expect(named(a)).toBe('B1');
      expect(named(a)).toBe('B1');
      expect(work).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('perHistory', () => {
  it('answers a list of the same records in the same order from the last two lists it walked', () => {
    const work = vi.fn((records: readonly object[]) => records.length);
    const counted = perHistory(work);
    const [a, b, c] = [{}, {}, {}];
    expect(counted([a, b])).toBe(2);
    expect(counted([a, b])).toBe(2); // a new array of the same records
    expect(work).toHaveBeenCalledTimes(1);
    expect(counted([b, a])).toBe(2); // another order is another history
    expect(counted([a, b, c])).toBe(3);
    expect(work).toHaveBeenCalledTimes(3);
    expect(counted([b, a])).toBe(2); // one of the last two
    expect(work).toHaveBeenCalledTimes(3);
    expect(counted([a, b])).toBe(2); // walked again: three lists ago
    expect(work).toHaveBeenCalledTimes(4);
  });

  it('drops what it remembered when what else the answer depends on changes', () => {
    let zone = 0;
    const work = vi.fn((records: readonly object[]) => records.length + zone);
    const counted = perHistory(work, () => zone);
    const list = [{}];
    expect(counted(list)).toBe(1);
    zone = 60;
    expect(counted(list)).toBe(61);
    expect(work).toHaveBeenCalledTimes(2);
  });
});
