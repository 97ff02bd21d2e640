import { sortNewestFirst } from './trainingDataShape';
import type { Participant, SessionRecord, TrainingData } from './trainingTypes';

type Stored = { participants: Participant[]; sessions: Array<{ id: string }> };

/**
 * The file's data with what only the cache still holds put back in: sessions,
 * and the participants they belong to. The file's sessions may be whole
 * records or only their index fields.
 */
export function withCacheOnlyEntries<D extends Stored>(
  fileData: D,
  cache: TrainingData,
): { data: Omit<D, 'sessions'> & { sessions: Array<D['sessions'][number] | SessionRecord> }; sessions: SessionRecord[] } | undefined {
  const known = new Set(fileData.sessions.map((s) => s.id));
  const missing = cache.sessions.filter((s) => !known.has(s.id) && known.add(s.id));
  if (missing.length === 0) return undefined;
  const people = new Set(fileData.participants.map((p) => p.id));
  const needed = new Set(missing.map((s) => s.participantId));
  const owners: Participant[] = cache.participants.filter((p) => needed.has(p.id) && !people.has(p.id));
  return {
    data: {
      ...fileData,
      participants: [...fileData.participants, ...owners],
      sessions: sortNewestFirst<D['sessions'][number] | SessionRecord>([...missing, ...fileData.sessions], 'startedAt'),
    },
    sessions: missing,
  };
}
