// Reads the training sessions the program stored on disk, straight from its
// files: <data>/training/<accountId>/sessions.jsonl, one JSON record a line,
// oldest first. A test uses it to prove a save reached the disk.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

/** Every stored session of every account in the profile, newest first within an account. */
export function readStoredSessions(profile) {
  const root = join(profile.dataDir, 'training');
  if (!existsSync(root)) return [];
  const sessions = [];
  for (const entry of readdirSync(root, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    const log = join(root, entry.name, 'sessions.jsonl');
    if (!existsSync(log)) continue;
    // Only complete lines count; a last line without its newline was never acknowledged.
    const lines = readFileSync(log, 'utf8').split('\n').slice(0, -1).filter(Boolean);
    sessions.push(...lines.map((line) => ({ ...JSON.parse(line), accountId: entry.name })).reverse());
  }
  return sessions;
}
