// The figures kept beside the log stand in for the records in the result
// view: what it shows from them must be what it shows from the records, to
// the last digit, for every round of the accounts the summaries are proven on.
import { createHash } from 'node:crypto';
import { earnedBadges, newBadges, newBadgesAgainst } from './badges';
import { localDayStart, mondayWeekStart } from './calendar';
import { historyFiguresOf, type HistoryFigures } from './historyFigures';
import { recordsFigures, stageExcluded, type StageUnit } from './records';
import { rhythmStats } from './rhythmStats';
import { resultStatsAgainst, sessionResultStats } from './resultAnalytics';
import { participantRhythmSessions } from './rootData';
import * as figuresOfRounds from './roundFigures';
import { roundFigures } from './roundFigures';
import { FIGURES_VERSION, figuresFromStored, storedFiguresOf } from './storedFigures';
import { cases, logText, sessionsFromLog } from '../records/testing/summaryFixtures';
import { record, trial, trialsAt } from '../records/testing/testRecords';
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

  /** Everything the records view shows of a participant's rounds. */
  const recordsView = (rounds: readonly HistoryFigures[]) => recordsFigures(rounds, now);

  // Where a stage point's rounds began: the same instant for every round of its group.
  const groupKey: Record<StageUnit, (startedAt: string) => number> = {
    周: (at) => (mondayWeekStart(at) as Date).getTime(),
    天: (at) => (localDayStart(at) as Date).getTime(),
    次: (at) => new Date(at).getTime(),
  };

  it.each(cases().map((c) => ({ ...c, records: sessionsFromLog(logText(c.lines)) })))(
    'give the records view as the records do: $name',
    ({ participants, records }) => {
      const stored = throughTheFile(records)!;
      for (const participantId of participants) {
        const history = participantRhythmSessions(records, participantId);
        const view = recordsView(historyFiguresOf(history));
        expect(recordsView(participantRhythmSessions(stored, participantId))).toEqual(view);
        expect(view.badges).toEqual(earnedBadges(history, now));
        // Each stage pools its rounds' taps as the beat statistics over their records do.
        for (const point of view.stage.points) {
          const group = history.filter((r) => !stageExcluded(r.task) && groupKey[view.stage.unit](r.startedAt) === new Date(point.at).getTime());
          const stats = rhythmStats(group);
          expect([point.accuracy, point.medianError]).toEqual([stats.accuracy, stats.medianAbsoluteError]);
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

// Figures stored by one build are read by every later build of the same
// version name, so the name must change whenever any figure is worked out
// differently: the digest of the figures of a fixed set of rounds under each
// name. A name takes another digest only when the set itself changes.
const PINNED: Record<string, string> = {
  'figures-3': 'd439e8c825c85d6244c48efea89a8fa160308082a0cca43e4847591d2b61ae5c',
};

describe('the stored figures version', () => {
  // The games of the day the set was fixed: a game added later changes no stored figure.
  const games = ['rhythm', 'rhythmContinue', 'rhythmDrive', 'rhythmFruit', 'rhythmDrum', 'rhythmBasketball', 'rhythmSoccer', 'rhythmCannon', 'rhythmPaintball', 'rhythmColor', 'rhythmDual'];

  /** Every account's rounds, and a round of each game. */
  const rounds = () => [
    ...cases().flatMap((c) => sessionsFromLog(logText(c.lines))),
    ...games.map((task, i) => record({ id: `pin-${task}`, task, trials: trialsAt(40 + i, 30), startedAt: `2026-03-0${1 + (i % 9)}T08:00:00.000Z` })),
  ];

  it('changes whenever a stored figure does', () => {
    const digest = createHash('sha256').update(JSON.stringify(rounds().map(storedFiguresOf))).digest('hex');
    expect(
      { version: FIGURES_VERSION, digest },
      'the figures of the pinned rounds changed. A figure worked out differently needs a new FIGURES_VERSION, its digest ' +
        'pinned beside the old ones; only when the rounds themselves changed (a fixture) does this name take the new digest',
    ).toEqual({ version: FIGURES_VERSION, digest: PINNED[FIGURES_VERSION] });
  });
});
