import { cases, FIXTURE_FOLDER, logText, sessionsFromLog } from '../records/testing/summaryFixtures';
import { levelProgress } from './levels';
import { participantRhythmSessions } from './rootData';

// The level map's stars over each fixture log's whole history, for each game
// a participant played; the host's tests build its summary from the same logs
// and must give the same stars.
const FIXTURES = `../../${FIXTURE_FOLDER}`;

function levelStarsFromLog(text: string, participants: string[]): Record<string, Record<string, number[]>> {
  const sessions = sessionsFromLog(text);
  return Object.fromEntries(
    participants.map((id) => {
      const own = participantRhythmSessions(sessions, id);
      const tasks = [...new Set(own.map((r) => r.task))].sort();
      return [id, Object.fromEntries(tasks.map((task) => [task, levelProgress(own, task).stars]))];
    }),
  );
}

describe('level stars over a whole history', () => {
  it('take the best of each level, passing over rounds ended early and levels the page does not read', () => {
    const level = cases().find((c) => c.name === 'level-rounds');
    const stars = levelStarsFromLog(logText(level?.lines ?? []), ['p-anna', 'p-bo']);
    expect(stars['p-anna'].rhythm).toEqual([3, 0, 1, 1, 0, 2, 3, 2, 0, 0]);
    expect(stars['p-anna'].rhythmDrum).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0, 3]);
    expect(stars['p-bo'].rhythmSoccer).toEqual([0, 2, 0, 0, 0, 0, 0, 0, 0, 0]);
  });

  it('of the fixture logs are those the host is tested against', async () => {
    const expected: Record<string, Record<string, Record<string, number[]>>> = {};
    for (const { name, participants, lines } of cases()) expected[name] = levelStarsFromLog(logText(lines), participants);
    await expect(`${JSON.stringify(expected)}\n`).toMatchFileSnapshot(`${FIXTURES}/expected-levels.json`);
  });
});
