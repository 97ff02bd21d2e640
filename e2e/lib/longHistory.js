// A signed-in staff account with one participant and a given number of
// sessions of 60 trials, written into its files as the program stores them:
// the long histories the desktop tests and the benchmarks start from.
import { closeSync, fsyncSync, mkdirSync, openSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';

export const ACCOUNT = '7d1f0c6e-2b4a-4c1e-9f3a-5b6c7d8e9f00';
export const PARTICIPANT = 'c0ffee00-1111-4222-8333-444455556666';

function trial(i, startMs) {
  const expectedAtMs = startMs + i * 1000;
  const timingErrorMs = ((i * 37) % 120) - 60 + 0.25;
  return {
    id: `t-${i}`,
    expectedAtMs,
    tapAtMs: expectedAtMs + timingErrorMs,
    timingErrorMs,
    correct: Math.abs(timingErrorMs) < 50,
    reactionTimeMs: Math.abs(timingErrorMs),
    answeredAt: new Date(Date.UTC(2025, 0, 1) + i * 1000).toISOString(),
    inputSource: 'keyboard',
    inputLatencyMs: 12.5,
  };
}

/** The `n`th generated session (hourly from the start of 2024). */
export function session(n) {
  const start = new Date(Date.UTC(2024, 0, 1) + n * 3_600_000).toISOString();
  return {
    id: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
    participantId: PARTICIPANT,
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt: start,
    endedAt: start,
    durationSeconds: 60,
    trials: Array.from({ length: 60 }, (_, i) => trial(i, 1000)),
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
    appVersion: '0.159.0',
  };
}

/** Seeds `profile` with the account and `count` sessions (`make` of 0, 1, …); answers the log's size in bytes. */
export function seedAccount(profile, count, make = session) {
  const folder = join(profile.dataDir, 'training', ACCOUNT);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  // Written a batch at a time: a large log is longer than the longest string node holds.
  const fd = openSync(join(folder, 'sessions.jsonl'), 'w', 0o600);
  let bytes = 0;
  for (let n = 0; n < count; n += 500) {
    let batch = '';
    for (let k = n; k < Math.min(count, n + 500); k += 1) batch += `${JSON.stringify(make(k))}\n`;
    bytes += writeSync(fd, batch);
  }
  // On disk already, as a real account's log is: the first start or save must not pay for the seeding.
  fsyncSync(fd);
  closeSync(fd);
  const participant = {
    id: PARTICIPANT, accountId: ACCOUNT, name: '小红', gender: 'female', notes: '', archived: false,
    createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z',
  };
  writeFileSync(join(folder, 'meta.json'), JSON.stringify({ participants: [participant], fullAssessments: [],
    fullAssessmentDrafts: [], neckProfiles: [], neckSessions: [] }), { mode: 0o600 });
  const account = { id: ACCOUNT, phone: '13800000001', name: '王老师', role: 'staff', createdAt: '2024-01-01T00:00:00.000Z' };
  writeFileSync(join(profile.dataDir, 'corvina-auth.json'), JSON.stringify({ auth: { accounts: [account], currentAccountId: ACCOUNT } }),
    { mode: 0o600 });
  return bytes;
}
