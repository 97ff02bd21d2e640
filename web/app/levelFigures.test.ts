import { cases, FIXTURE_FOLDER, logText, sessionsFromLog } from '../records/testing/summaryFixtures';
import { levelOf, levelProgress } from './levels';
import { participantRhythmSessions } from './rootData';

// Over each fixture log's whole history: the level map's stars, for each game
// a participant played, and how many rounds with a level they played (the
// leaderboard's first choices read them); the host's tests build its summary
// from the same logs and must give the same.
const FIXTURES = `../../${FIXTURE_FOLDER}`;

interface LevelFigures {
  stars: Record<string, number[]>;
  levelRounds: number;
}

function levelFiguresFromLog(text: string, participants: string[]): Record<string, LevelFigures> {
  const sessions = sessionsFromLog(text);
  return Object.fromEntries(
    participants.map((id) => {
      const own = participantRhythmSessions(sessions, id);
      const tasks = [...new Set(own.map((r) => r.task))].sort();
      const stars = Object.fromEntries(tasks.map((task) => [task, levelProgress(own, task).stars]));
      return [id, { stars, levelRounds: own.filter((r) => levelOf(r) !== undefined).length }];
    }),
  );
}

describe('level figures over a whole history', () => {
  it('take the best of each level, passing over rounds ended early and levels the page does not read', () => {
    const level = cases().find((c) => c.name === 'level-rounds');
    const figures = levelFiguresFromLog(logText(level?.lines ?? []), ['p-anna', 'p-bo']);
    expect(figures['p-anna'].stars.rhythm).toEqual([3, 0, 1, 1, 0, 2, 3, 2, 0, 0]);
    expect(figures['p-anna'].stars.rhythmDrum).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0, 3]);
    expect(figures['p-bo'].stars.rhythmSoccer).toEqual([0, 2, 0, 0, 0, 0, 0, 0, 0, 0]);
    // Every round with a level counts here: ended early, off the map, an assessment; not one of another game family.
    expect(figures['p-anna'].levelRounds).toBe(13);
  });

  it('of the fixture logs are those the host is tested against', async () => {
    const expected: Record<string, Record<string, LevelFigures>> = {};
    for (const { name, participants, lines } of cases()) expected[name] = levelFiguresFromLog(logText(lines), participants);
    await expect(`${JSON.stringify(expected)}\n`).toMatchFileSnapshot(`${FIXTURES}/expected-levels.json`);
  });
});
