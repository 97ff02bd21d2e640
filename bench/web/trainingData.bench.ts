// Load and verified append for an account with 5,000 sessions of 60 trials,
// trimming it for the recovery cache, and the result view's figures over that
// history. Run from web/:
//   npx vite-node ../bench/web/trainingData.bench.ts
// The baseline is one JSON round trip of the same data, the least any store
// that crosses the bridge must pay; figures are reported as ratios to it.
// The host's files are the in-memory fake, which copies through JSON as the bridge does.

import { newBadges } from '../../web/app/badges';
import { sessionResultStats } from '../../web/app/resultAnalytics';
import { FakeTrainingFiles } from '../../web/host/testing/fakeTrainingFiles';
import { trimForCache } from '../../web/records/recoveryCache';
import { createTrainingDataStore } from '../../web/records/trainingDataStore';
import { emptyTrainingData, type SessionRecord, type TrainingData } from '../../web/records/trainingTypes';

const sessionCount = 5000;
const trialsPerSession = 60;

function makeSession(i: number): SessionRecord {
  const startedAt = new Date(Date.UTC(2024, 0, 1) + i * 3_600_000).toISOString();
  return {
    id: `session-${i}`,
    participantId: 'p1',
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt,
    endedAt: startedAt,
    durationSeconds: 60.2,
    trials: Array.from({ length: trialsPerSession }, (_, k) => ({
      id: `00000000-0000-4000-8000-${String(i * 100 + k).padStart(12, '0')}`,
      expectedAtMs: 1000 * k,
      tapAtMs: 1000 * k + 12,
      timingErrorMs: 12,
      correct: true,
      reactionTimeMs: 12,
      answeredAt: startedAt,
      inputSource: 'keyboard',
    })),
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
    appVersion: '0.159.0',
  };
}

const memoryStorage = () => {
  const items = new Map<string, string>();
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
};

async function time(label: string, runs: number, work: () => unknown | Promise<unknown>): Promise<number> {
  await work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  const median = samples[Math.floor(samples.length / 2)];
  console.log(`${label.padEnd(34)} median ${median.toFixed(1)} ms (min ${samples[0].toFixed(1)}, max ${samples.at(-1)!.toFixed(1)})`);
  return median;
}

async function main() {
  const data: TrainingData = {
    ...emptyTrainingData(),
    participants: [
      { id: 'p1', accountId: 'a', name: '小明', gender: 'male', notes: '', archived: false, createdAt: '2024-01-01T00:00:00.000Z', updatedAt: '2024-01-01T00:00:00.000Z' },
    ],
    sessions: Array.from({ length: sessionCount }, (_, i) => makeSession(sessionCount - i)),
  };
  console.log(`data: ${sessionCount} sessions x ${trialsPerSession} trials, ${(JSON.stringify(data).length / 1e6).toFixed(1)} M UTF-16 units`);

  const { sessions, ...lists } = data;
  const files = new FakeTrainingFiles({ a: { sessions, meta: lists } });
  const storage = memoryStorage();
  const open = () => createTrainingDataStore({ files, storage: () => storage, inShell: () => true });
  const store = open();

  const baseline = await time('baseline: JSON round trip', 9, () => JSON.parse(JSON.stringify(data)));
  const trim = await time('trimForCache (400000)', 9, () => trimForCache(data));
  const load = await time('first loadTrainingData', 5, () => open().loadTrainingData('a'));
  let current = await store.loadTrainingData('a');
  let n = sessionCount;
  const append = await time('appendSessionVerified', 9, async () => {
    n += 1;
    current = await store.appendSessionVerified(current, makeSession(n), 'a');
  });
  const empty = createTrainingDataStore({ files: new FakeTrainingFiles(), storage: () => memoryStorage(), inShell: () => true });
  let few = await empty.loadTrainingData('a');
  const appendAtZero = await time('appendSessionVerified, 0 sessions', 9, async () => {
    n += 1;
    few = await empty.appendSessionVerified({ ...few, sessions: [] }, makeSession(n), 'a');
  });
  const record = current.sessions[0];
  const figures = await time('result view figures', 5, () => [sessionResultStats(record, current.sessions), newBadges(current.sessions, record)]);
  console.log(
    `ratios to baseline: trim ${(trim / baseline).toFixed(2)}, first load ${(load / baseline).toFixed(2)}, append ${(append / baseline).toFixed(4)}, ` +
      `result view figures ${(figures / baseline).toFixed(2)}; append at ${sessionCount} / append at 0: ${(append / appendAtZero).toFixed(2)}`,
  );
}

void main();
