// What an upload pass reads: the accounts' participants, the ids of every
// stored session, and the sessions still to send, read a batch at a time so
// a long history never has to be held whole.
import { sortNewestFirst } from './trainingDataShape';
import type { Participant, SessionRecord, TrainingData } from './trainingTypes';

/** The fields of a stored session that decide whether, in which order and for whom it is sent. */
export const SESSION_INDEX_FIELDS = ['id', 'participantId', 'task', 'recordKind', 'startedAt'] as const;

export type SessionIndex = { id: string } & Partial<Record<(typeof SESSION_INDEX_FIELDS)[number], unknown>>;

/** One account's share of a pass. */
export interface AccountUnsent {
  participants: Participant[];
  /** Every stored session's id. */
  storedIds: string[];
  /** False when the account's files could not be read and a recovery copy stands in. */
  whole: boolean;
  /** The sessions to send, in the account's stored order. */
  unsent: SessionIndex[];
  /** The whole sessions of these entries of `unsent`, all of one participant; any it cannot read are left out. */
  read: (participantId: string, entries: SessionIndex[]) => Promise<SessionRecord[]>;
}

export interface UnsentSessions {
  /** Every participant of the accounts, in stored order. */
  participants: Participant[];
  /** Ids of every stored session, sent or not; absent when some account could not be read whole. */
  storedIds: ReadonlySet<string> | undefined;
  /** How many of the participant's sessions are to send. */
  countOf: (participantId: string) => number;
  /** The participant's sessions to send, newest first, `size` at a time; each batch is read when it is asked for. */
  batchesOf: (participantId: string, size: number) => AsyncGenerator<SessionRecord[]>;
}

/** An account whose data is in memory already. */
export function unsentOfData(data: TrainingData, whole: boolean, wanted: (session: SessionIndex) => boolean): AccountUnsent {
  return {
    participants: data.participants,
    storedIds: data.sessions.map((s) => s.id),
    whole,
    unsent: data.sessions.filter(wanted),
    read: async (_participantId, entries) => entries as SessionRecord[],
  };
}

export function mergeUnsent(accounts: AccountUnsent[]): UnsentSessions {
  // Newest first over all accounts; equal times keep the accounts' order.
  const all = sortNewestFirst(
    accounts.flatMap((account) => account.unsent.map((entry) => ({ startedAt: entry.startedAt, entry, account }))),
    'startedAt',
  );
  const of = (participantId: string) => all.filter(({ entry }) => entry.participantId === participantId);

  async function* batchesOf(participantId: string, size: number): AsyncGenerator<SessionRecord[]> {
    const mine = of(participantId);
    for (let start = 0; start < mine.length; start += size) {
      const slice = mine.slice(start, start + size);
      const read = new Map<SessionIndex, SessionRecord>();
      for (const account of new Set(slice.map((item) => item.account))) {
        const entries = slice.filter((item) => item.account === account).map((item) => item.entry);
        const byId = new Map((await account.read(participantId, entries)).map((s) => [s.id, s]));
        for (const entry of entries) {
          const session = byId.get(entry.id);
          if (session) read.set(entry, session);
        }
      }
      const batch = slice.flatMap(({ entry }) => read.get(entry) ?? []);
      if (batch.length > 0) yield batch;
    }
  }

  return {
    participants: accounts.flatMap((account) => account.participants),
    storedIds: accounts.every((account) => account.whole) ? new Set(accounts.flatMap((account) => account.storedIds)) : undefined,
    countOf: (participantId) => of(participantId).length,
    batchesOf,
  };
}
