import { normalizeTrainingData, isPlainObject } from '../records/trainingDataShape';
import type { SessionRecord } from '../records/trainingTypes';
import { homeFigures, type HomeFigures } from './homeFigures';
import { participantRhythmSessions } from './rootData';

// Accounts whose logs the host's summary is proven against: each log is kept
// under tests/app/fixtures (written here, checked here against what is
// committed), with the figures home shows when it reads the whole history.
// The host's tests build the summary from the same logs (appended, rebuilt,
// replaced whole) and must give these figures to the last digit.
const FIXTURES = '../../tests/app/fixtures/training_summary';
const A = 'p-anna';
const B = 'p-bo';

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

/** A deterministic spread of errors, with values on and around the half-millisecond. */
function spread(n: number, seed: number): Trial[] {
  return Array.from({ length: n }, (_, i) => {
    const k = (seed * 7919 + i * 104729) % 997;
    const error = (k % 200) - 100 + [0, 0.5, 0.25, 0.499, 0.501, 0.75][k % 6];
    return k % 11 === 0 ? miss : k % 13 === 0 ? tap(error, false, { extraTap: true }) : tap(error, Math.abs(error) < 60);
  });
}

function cases(): Array<{ name: string; participants: string[]; lines: Line[] }> {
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
  ];
}

const logText = (lines: Line[]) => lines.map((line) => `${typeof line === 'string' ? line : JSON.stringify(line)}\n`).join('');

/** What home shows of each participant after the page reads the whole log (damaged lines set aside). */
function figuresFromLog(text: string, participants: string[]): Record<string, HomeFigures> {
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
  const { sessions } = normalizeTrainingData({ participants: [], sessions: records }, 'account');
  return Object.fromEntries(participants.map((id) => [id, homeFigures(participantRhythmSessions(sessions as SessionRecord[], id))]));
}

describe('home figures over a whole history', () => {
  it('count rounds but assessments, and taps of beat games but drive rounds', () => {
    const figures = figuresFromLog(logText(cases()[2].lines), [A, B]);
    expect(figures[A]).toEqual({ rounds: 5, accuracy: 69, tappedCount: 12, medianAbsoluteError: 3, tendency: '偏慢' });
    expect(figures[B]).toEqual({ rounds: 3, accuracy: 100, tappedCount: 4, medianAbsoluteError: 1, tendency: '快慢相近' });
  });

  it('the fixture logs and their figures are those the host is tested against', async () => {
    const expected: Record<string, Record<string, HomeFigures>> = {};
    for (const { name, participants, lines } of cases()) {
      const text = logText(lines);
      await expect(text).toMatchFileSnapshot(`${FIXTURES}/${name}.jsonl`);
      expected[name] = figuresFromLog(text, participants);
    }
    await expect(`${JSON.stringify(expected, null, 1)}\n`).toMatchFileSnapshot(`${FIXTURES}/expected.json`);
  });
});
