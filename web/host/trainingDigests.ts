import { whenNoRound } from '../lib/roundActivity';
import { invoke } from './invoke';

// The page's own digest of each of an account's sessions, kept by the host
// beside the session log so a start need not read the whole log. The host
// never looks inside them; it only knows how much of the log they cover, and
// they count only while that is the whole log.

export type { DigestsWritten, StoredDigests } from './hostShapes';

// Digests a part holds: about 1.5 MB of text at most, parsed by the page in
// some tens of milliseconds; a whole long history at once held it up for half a second.
const PART = 2000;

/** Every digest, read a part at a time, with the log's length they cover; null as for the whole file. */
async function readInParts(accountId: string, version: string): Promise<{ digests: unknown[]; to: number } | null> {
  const digests: unknown[] = [];
  let to = 0;
  for (;;) {
    await whenNoRound(); // each answer is parsed as it comes: never in a round
    const part = await invoke('read_training_digests', { accountId, version, skip: digests.length, count: PART });
    if (!part.digests || typeof part.to !== 'number' || typeof part.total !== 'number') return null;
    // Rounds saved meanwhile only add to the file; one that covers less was made anew.
    if (part.to < to) return null;
    to = part.to;
    for (const digest of part.digests) digests.push(digest);
    if (digests.length >= part.total) return { digests, to };
    if (part.digests.length === 0) return null;
  }
}

/** The digests in the order they were stored, when they are of `version` and cover the whole log; else null. */
export async function readTrainingDigests(accountId: string, version: string): Promise<unknown[] | null> {
  return (await readInParts(accountId, version))?.digests ?? null;
}

/**
 * The digests, and the log's length they cover, when they are of `version`
 * and cover the whole log; else null. With `from`, only those from the last
 * one written for a log of `from` bytes on (that one first), and null when
 * none was.
 */
export async function readTrainingDigestsFrom(accountId: string, version: string, from?: number): Promise<{ digests: unknown[]; to: number } | null> {
  if (from === undefined) return readInParts(accountId, version);
  const { digests, to } = await invoke('read_training_digests', { accountId, version, from });
  return digests && typeof to === 'number' ? { digests, to } : null;
}

/** Replaces the digests (objects), made for a log of `logBytes`; false, nothing written, when the log is no longer that long. */
export async function writeTrainingDigests(accountId: string, version: string, logBytes: number, digests: unknown[]): Promise<boolean> {
  return (await invoke('write_training_digests', { accountId, version, logBytes, digests })).written;
}
