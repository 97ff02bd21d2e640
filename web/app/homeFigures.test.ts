import { A, B, cases, FIXTURE_FOLDER, logText, sessionsFromLog } from '../records/testing/summaryFixtures';
import { homeFigures, type HomeFigures } from './homeFigures';
import { participantRhythmSessions } from './rootData';

// The figures home shows over each fixture log's whole history; the host's
// tests build its summary from the same logs (appended, rebuilt, replaced
// whole) and must give these figures to the last digit.
const FIXTURES = `../../${FIXTURE_FOLDER}`;

/** What home shows of each participant after the page reads the whole log (damaged lines set aside). */
function figuresFromLog(text: string, participants: string[]): Record<string, HomeFigures> {
  const sessions = sessionsFromLog(text);
  return Object.fromEntries(participants.map((id) => [id, homeFigures(participantRhythmSessions(sessions, id))]));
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
