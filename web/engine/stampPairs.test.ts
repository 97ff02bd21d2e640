import { StampPairs, type StampKind } from './stampPairs';
import { EventStampOffset, normalizeEventTimestamp } from './tapTime';

/** What one side saw: the page an event stamped `time`, or the host a press at page time `time`; told at `at`. */
type Seen = { side: 'page' | 'host'; kind: StampKind; time: number; at: number };

const LEAD = 12;
/** A press at page time t: the page's event (stamped ahead, handled `late` after) and the host's word (told `told` after). */
const press = (t: number, late: number, told: number, kind: StampKind = 'key'): Seen[] => [
  { side: 'page', kind, time: t + LEAD, at: t + late },
  { side: 'host', kind, time: t, at: t + told },
];
const inOrder = (seen: Seen[]) => [...seen].sort((a, b) => a.at - b.at);

describe('StampPairs', () => {
  it.each<[string, Seen[], number | null]>([
    ['the host tells after the page saw the press', press(1000, 3, 8), LEAD],
    ['the host tells before the page saw the press', press(1000, 9, 2), LEAD],
    ['a press and its release, both told late', inOrder([...press(1000, 2, 60), ...press(1040, 2, 61)]), LEAD],
    ['a pointer press and a key press at once', inOrder([...press(1000, 2, 5, 'pointer'), ...press(1001, 3, 4)]), LEAD],
    ['a key the host saw that the page never did', [{ side: 'host', kind: 'key', time: 1000, at: 1005 }], null],
    ['kinds never pair with each other', [
      { side: 'page', kind: 'key', time: 1012, at: 1003 }, { side: 'host', kind: 'pointer', time: 1000, at: 1005 },
    ], null],
    ['a word that comes too late for the event', [
      { side: 'page', kind: 'key', time: 1012, at: 1003 }, { side: 'host', kind: 'key', time: 1000, at: 6500 },
    ], null],
  ])('%s', (_name, seen, expected) => {
    const offset = new EventStampOffset();
    const pairs = new StampPairs((lead, at) => offset.observeExact(lead, at), () => offset.exactOffset());
    for (const s of seen) {
      if (s.side === 'page') pairs.page(s.kind, s.time, s.at);
      else pairs.host(s.kind, s.time, s.at);
    }
    expect(offset.exactOffset()).toBe(expected);
  });

  it('knows the presses the host told of whose events the page has not handled yet', () => {
    const pairs = new StampPairs(() => undefined, () => LEAD);
    pairs.host('key', 1000, 1003);
    pairs.host('key', 1040, 1042);
    expect(pairs.oldestPending(1100)).toBe(1000);
    pairs.page('key', 1000 + LEAD, 2500);
    expect(pairs.oldestPending(2500)).toBe(1040);
    pairs.page('key', 1040 + LEAD, 2600);
    expect(pairs.oldestPending(2600)).toBeNull();
    pairs.host('pointer', 3000, 3001);
    expect(pairs.oldestPending(9000)).toBeNull();
  });

  it('times a press by the learned lead, however late it was handled', () => {
    const offset = new EventStampOffset();
    const pairs = new StampPairs((lead, at) => offset.observeExact(lead, at), () => offset.exactOffset());
    for (const s of inOrder([...press(1000, 3, 8), ...press(1700, 2, 6)])) {
      if (s.side === 'page') pairs.page(s.kind, s.time, s.at);
      else pairs.host(s.kind, s.time, s.at);
    }
    // handled 2.5 ms late at best so far: the least lead alone would time this press 2.5 ms late
    offset.observe(2012, 2037);
    expect(normalizeEventTimestamp(2012, { now: 2037, stamps: offset })).toBe(2000);
  });
});
