import { trial } from '../../records/testing/testRecords';
import { buildDriveRecord } from './driveRecord';
import type { DriveSettings } from './driveSettings';

describe('buildDriveRecord', () => {
  it('writes the drive fields in order, with the game’s elapsed time and no tempo', () => {
    const trials = [trial(0, true, { targetKind: 'coin', decisionCorrect: true }), trial(0, false, { targetKind: 'barrier', decisionCorrect: false, collision: true })];
    const config = { durationSeconds: 90, difficulty: 2, route: 'city', seed: 7 } as unknown as DriveSettings;
    const built = buildDriveRecord('p1', trials, '2026-03-05T08:00:00.000Z', config, { elapsedMs: 41234, totalTaps: 12, distance: 3456, endReason: 'collisions', maxLevel: 2 }, new Date('2026-03-05T08:05:00.000Z'));
    expect(Object.keys(built)).toEqual([
      'id', 'participantId', 'task', 'protocolVersion', 'driveConfig', 'startedAt', 'endedAt', 'durationSeconds',
      'configuredDurationSeconds', 'trials', 'coins', 'collisions', 'totalTaps', 'distance', 'maxLevel', 'endReason', 'mode', 'startLevel',
    ]);
    expect(built).toMatchObject({
      task: 'rhythmDrive',
      protocolVersion: 'rhythm-drive-v2',
      endedAt: '2026-03-05T08:05:00.000Z',
      durationSeconds: 41.234,
      configuredDurationSeconds: 90,
      startLevel: 2,
      endReason: 'collisions',
      mode: 'practice',
    });
    expect(built).not.toHaveProperty('bpm');
  });
});
