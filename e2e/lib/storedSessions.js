// The training sessions the desktop program has written to disk, read straight
// from the store files in a profile's data folder. Tests read stored sessions
// only through here, so a change of the on-disk layout changes this file alone.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

const AUTH_FILE = 'corvina-auth.json';
const DATA_FILE = 'corvina-data.json';

async function readJson(path) {
  return JSON.parse(await readFile(path, 'utf8'));
}

/** The sessions of the signed-in account, newest first, as stored on disk. */
export async function readStoredSessions(profile) {
  const { auth } = await readJson(join(profile.dataDir, AUTH_FILE));
  const data = await readJson(join(profile.dataDir, DATA_FILE));
  const stored = data[`primary:${auth.currentAccountId}`];
  if (!stored) throw new Error(`${DATA_FILE} holds no data of the signed-in account`);
  return stored.sessions;
}
