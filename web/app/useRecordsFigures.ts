import { useEffect, useMemo } from 'react';
import type { SessionRecord } from '../records/trainingTypes';
import { historyFiguresOf } from './historyFigures';
import { recordsFigures, type RecordsFigures } from './records';
import { figuresOfTally } from './recordsTally';
import type { EarlierRounds, RecordsTotals, RootStore } from './rootStore';

const EARLIER_AFTER_MS = 300;

export interface RecordsShown {
  /** The records view shows without the history read. */
  withoutHistory: boolean;
  /** What it shows is at hand. */
  ready: boolean;
  figures?: RecordsFigures;
}

/**
 * The records view's figures: from the history when it is read; else from
 * the totals kept beside the log, or, where they cannot give them, from every
 * round's figures kept there.
 */
export function useRecordsFigures(
  shown: boolean,
  { store, history, selectedId, earlier, records, participantSessions }: {
    store: RootStore;
    history: boolean;
    selectedId: string;
    earlier?: EarlierRounds;
    records?: RecordsTotals;
    participantSessions: readonly SessionRecord[];
  },
): RecordsShown {
  const ownRecords = !history && records?.participantId === selectedId ? records : undefined;
  const ownEarlier = !history && earlier?.participantId === selectedId ? earlier : undefined;
  const fromEveryRound = ownRecords?.state === 'missing';
  useEffect(() => {
    if (shown && !history) store.readRecords(selectedId);
  }, [shown, history, selectedId, store]);
  useEffect(() => {
    if (shown && !history && fromEveryRound) store.readEarlier(selectedId);
  }, [shown, history, selectedId, store, fromEveryRound]);
  const fromTotals = ownRecords?.state === 'ready';
  useEffect(() => {
    if (!shown || !fromTotals) return undefined;
    // A round opened here is compared with the participant's others: read once the view is up.
    const timer = window.setTimeout(() => store.readEarlier(selectedId), EARLIER_AFTER_MS);
    return () => window.clearTimeout(timer);
  }, [shown, fromTotals, selectedId, store]);
  const figures = useMemo(() => {
    if (!shown) return undefined;
    if (history) return recordsFigures(historyFiguresOf(participantSessions));
    if (ownRecords?.tally) return figuresOfTally(ownRecords.tally);
    return fromEveryRound && ownEarlier?.state === 'ready' ? recordsFigures(ownEarlier.figures) : undefined;
  }, [shown, history, participantSessions, ownRecords, fromEveryRound, ownEarlier]);
  return {
    withoutHistory: shown && !history && !(fromEveryRound && ownEarlier?.state === 'missing'),
    ready: figures !== undefined,
    figures,
  };
}
