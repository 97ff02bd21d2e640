// The figures kept beside the log stand in for the records in the result
// view: what it shows from them must be what it shows from the records, to
// the last digit, for every round of the accounts the summaries are proven on.
import { newBadges, newBadgesAgainst } from './badges';
import { resultStatsAgainst, sessionResultStats } from './resultAnalytics';
import { participantRhythmSessions } from './rootData';
import * as figuresOfRounds from './roundFigures';
import { roundFigures } from './roundFigures';
import { figuresFromStored, storedFiguresOf } from './storedFigures';
import { cases, logText, sessionsFromLog } from '../records/testing/summaryFixtures';
import { record, trial } from '../records/testing/testRecords';
import type { SessionRecord } from '../records/trainingTypes';

const now = new Date('2025-04-01T12:00:00.000Z');

/** The records' figures as written beside the log and read back. */
const throughTheFile = (records: readonly SessionRecord[]) =>
  figuresFromStored(JSON.parse(JSON.stringify(records.map(storedFiguresOf))) as unknown[]);

describe('stored figures', () => {
  it.each(cases().map((c) => ({ ...c, records: sessionsFromLog(logText(c.lines)) })))(
    'give the result of every round as the records do: $name',
    ({ participants, records }) => {
      const stored = throughTheFile(records);
      expect(stored).toBeDefined();
      for (const participantId of participants) {
        const history = participantRhythmSessions(records, participantId);
        const figures = participantRhythmSessions(stored!, participantId);
        // Each round as the one just played, and one more round after them all.
        const next = record({ participantId, startedAt: '2025-03-31T08:00:00.000Z', trials: [trial(12), trial(-30)] });
        for (const shown of [...history, next]) {
          expect(resultStatsAgainst(shown, figures, now)).toEqual(sessionResultStats(shown, history, now));
          expect(newBadgesAgainst(figures, shown, now)).toEqual(newBadges(history, shown, now));
        }
      }
    },
  );

  it('carry figures JSON has no number for', () => {
    const shown = record();
    vi.spyOn(figuresOfRounds, 'roundFigures').mockReturnValue({ ...roundFigures(shown), hero: NaN, trend: -Infinity });
    const [read] = throughTheFile([shown])!;
    expect(read.hero).toBeNaN();
    expect(read.trend).toBe(-Infinity);
    vi.restoreAllMocks();
  });

  it.each([
    { name: 'not an object', value: 'r1' },
    { name: 'a missing id', value: { ...storedFiguresOf(record()), id: undefined } },
    { name: 'a headline that is no number', value: { ...storedFiguresOf(record()), hero: 'many' } },
    { name: 'a tap count that is text', value: { ...storedFiguresOf(record()), taps: '3' } },
  ])('are all refused when one is $name', ({ value }) => {
    expect(figuresFromStored([storedFiguresOf(record()), value])).toBeUndefined();
  });
});
