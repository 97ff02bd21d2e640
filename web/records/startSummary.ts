// What a start needs before the history is read: the participants and the
// figures home shows, from the host's summaries. Anything the summaries
// cannot answer exactly leaves the start to the whole history.
import type { StoredSummary, SummaryFigures } from '../host/trainingSummary';
import { isPlainObject, normalizeTrainingData } from './trainingDataShape';
import type { Participant } from './trainingTypes';

export interface StartSummary {
  participants: Participant[];
  /** By participant id; a participant without an entry has played no beat-game round. */
  figures: ReadonlyMap<string, SummaryFigures>;
}

export const noFigures: SummaryFigures = { rounds: 0, accuracy: 0, tappedCount: 0, medianAbsoluteError: 0, tendency: '暂无数据' };

function participantsOf(summary: StoredSummary, accountId: string): Participant[] | undefined {
  const meta = summary.meta;
  if (!summary.current || !isPlainObject(meta) || !summary.figures) return undefined;
  // Quick-trial participants' sessions are left out by the full read only.
  if (Array.isArray(meta.quickExperiences) && meta.quickExperiences.length > 0) return undefined;
  if (!Array.isArray(meta.participants) || !meta.participants.every(isPlainObject)) return undefined;
  return normalizeTrainingData({ participants: meta.participants }, accountId).participants;
}

/** The accounts' start summary (participants in the order of the ids), or nothing when any account lacks one. */
export async function loadStartSummary(
  accountIds: readonly string[],
  read: (accountId: string) => Promise<StoredSummary>,
): Promise<StartSummary | undefined> {
  let summaries: StoredSummary[];
  try {
    summaries = await Promise.all(accountIds.map((id) => read(id)));
  } catch {
    return undefined; // the whole read tells what is wrong
  }
  const participants: Participant[] = [];
  const figures = new Map<string, SummaryFigures>();
  for (const [i, summary] of summaries.entries()) {
    const own = participantsOf(summary, accountIds[i]);
    if (!own) return undefined;
    participants.push(...own);
    for (const [id, value] of Object.entries(summary.figures ?? {})) {
      if (value === null) return undefined;
      figures.set(id, value);
    }
  }
  return { participants, figures };
}
