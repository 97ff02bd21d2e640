import { latestFreeSession, levelStart, replaySettings, taskStart } from './roundSettings';
import { record, trialsAt } from '../records/testing/testRecords';

const assessment = (fields = {}) => record({ protocolVersion: 'rhythm-assessment-v1', mode: 'assessment', ...fields });

describe('taskStart', () => {
  it('keeps the current tempo and sets level 2 without a free round of the task', () => {
    const sessions = [record({ task: 'rhythmFruit', bpm: 90, startLevel: 3 })];
    expect(taskStart(sessions, 'rhythm', 66, true)).toEqual({ bpm: 66, level: 2, hint: '' });
  });

  it('never takes a level round or an assessment as the latest free round', () => {
    const sessions = [
      record({ bpm: 84, startLevel: 3, rhythmLevel: 7, startedAt: '2026-03-09T08:00:00.000Z' }),
      assessment({ bpm: 54, startLevel: 1, startedAt: '2026-03-08T08:00:00.000Z' }),
      record({ bpm: 72, startLevel: 1, startedAt: '2026-03-01T08:00:00.000Z' }),
    ];
    expect(latestFreeSession(sessions, 'rhythm')?.bpm).toBe(72);
    expect(taskStart(sessions, 'rhythm', 54, false)).toEqual({ bpm: 72, level: 1, hint: '' });
  });

  it('uses the newest free round by start time, whatever the list order', () => {
    const sessions = [
      record({ bpm: 60, startLevel: 1, startedAt: '2026-03-01T08:00:00.000Z' }),
      record({ bpm: 90, startLevel: 3, startedAt: '2026-03-04T08:00:00.000Z' }),
    ];
    expect(taskStart(sessions, 'rhythm', 54, false)).toMatchObject({ bpm: 90, level: 3 });
  });

  it('applies the smart-tempo suggestion and its hint only while smart tempo is on', () => {
    const sessions = [
      record({ bpm: 60, startLevel: 2, trials: trialsAt(90), startedAt: '2026-03-02T08:00:00.000Z' }),
      record({ bpm: 60, startLevel: 2, trials: trialsAt(95), startedAt: '2026-03-01T08:00:00.000Z' }),
    ];
    expect(taskStart(sessions, 'rhythm', 54, true)).toEqual({ bpm: 66, level: 2, hint: '上两次都在 85% 以上，提速到 66 BPM' });
    expect(taskStart(sessions, 'rhythm', 54, false)).toEqual({ bpm: 60, level: 2, hint: '' });
  });

  it('a free round without a tempo keeps the current tempo but takes its level', () => {
    expect(taskStart([record({ bpm: 0, startLevel: 3 })], 'rhythm', 58, false)).toEqual({ bpm: 58, level: 3, hint: '' });
  });

  it('non-beat tasks keep the tempo and start at level 2', () => {
    expect(taskStart([record({ task: 'rhythmColor', bpm: 90 })], 'rhythmColor', 54, true)).toEqual({ bpm: 54, level: 2, hint: '' });
  });
});

describe('levelStart', () => {
  it('takes tempo, difficulty and length from the level table', () => {
    expect(levelStart(7)).toEqual({ rhythmBpm: 84, level: 2, rhythmDuration: 60, rhythmLevel: 7 });
  });
  it.each([0, 11, 2.5, NaN])('does nothing for level %s', (n) => {
    expect(levelStart(n)).toBeUndefined();
  });
});

describe('replaySettings', () => {
  it('replays a level round with that level’s own tempo, difficulty and length', () => {
    const levelRound = record({ task: 'rhythmDrum', bpm: 72, startLevel: 3, configuredDurationSeconds: 60, rhythmLevel: 8 });
    expect(replaySettings(levelRound, false)).toEqual({ task: 'rhythmDrum', level: 3, rhythmBpm: 72, rhythmDuration: 60, rhythmLevel: 8 });
    const olderLevelRound = record({ task: 'rhythm', startLevel: 1, rhythmLevel: 4 });
    expect(replaySettings(olderLevelRound, false)).toEqual({ task: 'rhythm', level: 2, rhythmBpm: 54, rhythmDuration: 45, rhythmLevel: 4 });
  });

  it('an adjusted replay drops the level and keeps the current tempo and length', () => {
    expect(replaySettings(record({ startLevel: 3, rhythmLevel: 8 }), true)).toEqual({ task: 'rhythm', level: 3, rhythmLevel: undefined });
  });

  it('a free round keeps the current tempo and length and takes the record’s start level, else 2', () => {
    expect(replaySettings(record({ startLevel: 1 }), false)).toEqual({ task: 'rhythm', level: 1, rhythmLevel: undefined });
    expect(replaySettings(record({ startLevel: undefined }), false)).toMatchObject({ level: 2 });
  });

  it('a colour round brings back its tempo and configured length', () => {
    const colour = record({ task: 'rhythmColor', bpm: 80, configuredDurationSeconds: 90, startLevel: 6 });
    expect(replaySettings(colour, true)).toEqual({ task: 'rhythmColor', level: 6, rhythmLevel: undefined, rhythmBpm: 80, rhythmDuration: 90 });
  });
});
