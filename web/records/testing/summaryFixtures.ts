// The account logs the host's summary is proven against: each is kept under
// tests/app/fixtures (written by the page's tests, checked against what is
// committed), with what the page shows when it reads the whole log.
import { isPlainObject, normalizeTrainingData } from '../trainingDataShape';
import type { SessionRecord } from '../trainingTypes';

export const FIXTURE_FOLDER = 'tests/app/fixtures/training_summary';
export const A = 'p-anna';
export const B = 'p-bo';

type Trial = Record<string, unknown>;
type Line = Record<string, unknown> | string; // a string is a damaged line, written as it is

let serial = 0;
function round(participantId: string, task: string, trials: Trial[], extra: Record<string, unknown> = {}): Record<string, unknown> {
  serial += 1;
  const startedAt = new Date(Date.UTC(2025, 2, 1) + serial * 3_600_000).toISOString();
  return { id: `s-${serial}`, participantId, task, protocolVersion: 'rhythm-v2', bpm: 60, startedAt, durationSeconds: 30, trials, ...extra };
}

const tap = (timingErrorMs: unknown, correct = true, more: Trial = {}): Trial => ({ timingErrorMs, correct, inputSource: 'keyboard', ...more });
const miss: Trial = { timingErrorMs: 0, correct: false, inputSource: 'none' };
/** `n` trials of which the first `correct` were right. */
const scored = (correct: number, n: number): Trial[] => Array.from({ length: n }, (_, i) => (i < correct ? tap(i % 9) : miss));

/** A deterministic spread of errors, with values on and around the half-millisecond. */
function spread(n: number, seed: number): Trial[] {
  return Array.from({ length: n }, (_, i) => {
    const k = (seed * 7919 + i * 104729) % 997;
    const error = (k % 200) - 100 + [0, 0.5, 0.25, 0.499, 0.501, 0.75][k % 6];
    return k % 11 === 0 ? miss : k % 13 === 0 ? tap(error, false, { extraTap: true }) : tap(error, Math.abs(error) < 60);
  });
}

export function cases(): Array<{ name: string; participants: string[]; lines: Line[] }> {
  serial = 0;
  const colorTrials: Trial[] = [
    { shouldRespond: true, timingTask: 'rhythm', timingErrorMs: -12.5, correct: true, inputSource: 'screen' },
    { shouldRespond: true, colorMode: 'inhibit', timingErrorMs: 30, correct: false, inputSource: 'screen' },
    { shouldRespond: true, timingTask: 'color', timingErrorMs: 400, correct: true },
    { shouldRespond: false, responded: true, timingErrorMs: 5, correct: false },
  ];
  const mixed: Line[] = [
    round(A, 'rhythm', [tap(2.4), tap(-2.6), tap(null), tap(true, false), miss]),
    round(A, 'rhythmDrum', [tap(-40), tap(10, true, { extraTap: true }), tap(7.5)]),
    round(A, 'rhythmColor', colorTrials),
    round(A, 'rhythmDrive', [tap(900), tap(-900)]),
    round(A, 'rhythmEnglish', [tap(-3, false, { timingCorrect: true }), tap(8, true, { timingCorrect: false }), tap(1, true)]),
    round(A, 'rhythm', [tap(500), tap(500)], { protocolVersion: 'rhythm-assessment-v1' }),
    round(A, 'gonogo', [tap(1)]),
    round(A, 'rhythmFruit', [tap(1000)], { recordKind: 'quickExperience' }),
    round(B, 'rhythmSoccer', [tap(-0.5), tap(0.5), tap(1.5), tap(-1.5)]),
    round(B, 'rhythmBasketball', []),
    round(B, 'rhythmDual', 'not a list' as unknown as Trial[]),
  ];
  const legacy: Line[] = [
    round(A, 'rhythmEnglish', [tap(-20, false, { timingCorrect: true }), tap(15)], { protocolVersion: 'rhythm-english-v1', englishConfig: { level: 2 } }),
    round(A, 'rhythm', [tap(3), tap(-4), tap(5)], { protocolVersion: 'rhythm-v1', bpm: undefined }),
    round(B, 'rhythmContinue', [tap(12), miss]),
  ];
  const damaged: Line[] = [
    round(A, 'rhythm', [tap(4), tap(-9)]),
    '{"id":"s-cut","participantId":"p-anna","task":"rhyt',
    round(A, 'rhythmCannon', [tap(-31.25), tap(30.75)]),
    '[1,2,3]',
    round(A, 'rhythmPaintball', [tap(18), tap(-1)]),
  ];
  const many: Line[] = [];
  const tasks = ['rhythm', 'rhythmDrum', 'rhythmFruit', 'rhythmSoccer', 'rhythmColor', 'rhythmDrive', 'rhythmCannon'];
  for (let n = 0; n < 240; n += 1) {
    const task = tasks[n % tasks.length];
    const trials = task === 'rhythmColor' ? colorTrials : spread(15, n);
    many.push(round(n % 3 === 0 ? B : A, task, trials, n % 17 === 0 ? { protocolVersion: 'rhythm-assessment-v1', task: 'rhythm' } : {}));
  }
  return [
    { name: 'empty', participants: [A], lines: [] },
    { name: 'one-round', participants: [A], lines: [round(A, 'rhythm', [tap(-10.5), tap(20), tap(3.25), miss])] },
    { name: 'mixed-tasks', participants: [A, B], lines: mixed },
    { name: 'legacy-migrated', participants: [A, B], lines: legacy },
    { name: 'damaged-line-set-aside', participants: [A], lines: damaged },
    { name: 'many-sessions', participants: [A, B], lines: many },
    // The mixed log with the legacy one's rounds appended by another writer.
    { name: 'mixed-then-legacy', participants: [A, B], lines: [...mixed, ...legacy] },
    { name: 'unreadable-timing', participants: [A], lines: [round(A, 'rhythm', [tap(4), { correct: true, inputSource: 'keyboard' }])] },
    {
      name: 'level-rounds',
      participants: [A, B],
      lines: [
        round(A, 'rhythm', scored(19, 20), { rhythmLevel: 1 }),
        round(A, 'rhythm', scored(13, 20), { rhythmLevel: 1 }),
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: 2, endedEarly: true }),
        round(A, 'rhythm', scored(12, 20), { rhythmLevel: 3 }),
        // 59.5% rounds up to 60: one star
        round(A, 'rhythm', scored(119, 200), { rhythmLevel: 4 }),
        round(A, 'rhythm', scored(117, 200), { rhythmLevel: 5 }),
        round(A, 'rhythm', 'not a list' as unknown as Trial[], { rhythmLevel: 5 }),
        round(A, 'rhythm', [...scored(8, 8), tap(1, 'true' as unknown as boolean), tap(1, 'true' as unknown as boolean)], { rhythmLevel: 6 }),
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: 0 }),
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: 11 }),
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: 2.5 }),
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: '3' }),
        '{"id":"s-cut","participantId":"p-anna","task":"rhythm","rhythmLevel":9,"tri',
        round(A, 'rhythm', scored(20, 20), { rhythmLevel: 7, protocolVersion: 'rhythm-assessment-v1' }),
        round(A, 'rhythm', scored(3, 4), { rhythmLevel: 8, endedEarly: false }),
        round(A, 'rhythmDrum', scored(10, 10), { rhythmLevel: 10 }),
        round(A, 'rhythmFruit', scored(10, 10), { rhythmLevel: 1, recordKind: 'quickExperience' }),
        round(A, 'gonogo', scored(10, 10), { rhythmLevel: 1 }),
        round(B, 'rhythmSoccer', scored(8, 10), { rhythmLevel: 2 }),
        round(B, 'rhythmSoccer', scored(5, 10), { rhythmLevel: 2 }),
      ],
    },
  ];
}

export const logText = (lines: Line[]) => lines.map((line) => `${typeof line === 'string' ? line : JSON.stringify(line)}\n`).join('');

/** The records the page holds after reading the whole log: damaged lines set aside, newest first. */
export function sessionsFromLog(text: string): SessionRecord[] {
  const records = text
    .split('\n')
    .filter((line) => line !== '')
    .flatMap((line) => {
      try {
        const value: unknown = JSON.parse(line);
        return isPlainObject(value) ? [value] : [];
      } catch {
        return [];
      }
    })
    .reverse();
  return normalizeTrainingData({ participants: [], sessions: records }, 'account').sessions;
}
