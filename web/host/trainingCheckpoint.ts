import { invoke } from './invoke';

// The page's own figures worked out over an account's log up to some length,
// kept by the host beside the log so the page need only add the rounds since.
// The host never looks inside them; a rewritten log removes them.

/** The figures of `version`, and the log's length they were made for; null when there are none the log can still hold. */
export async function readTrainingCheckpoint(accountId: string, version: string): Promise<{ to: number; value: unknown } | null> {
  return (await invoke('read_training_checkpoint', { accountId, version })).checkpoint;
}

/** Replaces the figures, made for a log of `logBytes`; false, nothing written, when the log is shorter. */
export async function writeTrainingCheckpoint(accountId: string, version: string, logBytes: number, value: unknown): Promise<boolean> {
  return (await invoke('write_training_checkpoint', { accountId, version, logBytes, value })).written;
}
