import { buildDriveRecord, engineGameExtras, engineRecordBuilders } from './trainingRecords';
import { trial } from './testRecords';

describe('engine games', () => {
  it.each([
    ['rhythm', 'rhythm-v2', {}],
    ['rhythmContinue', 'rhythm-continue-v1', {}],
    ['rhythmFruit', 'rhythm-fruit-v1', {}],
    ['rhythmDrum', 'rhythm-drum-v1', { effectsVolume: 120 }],
    ['rhythmBasketball', 'rhythm-basketball-v1', { sport: 'basketball' }],
    ['rhythmSoccer', 'rhythm-soccer-v1', { sport: 'soccer' }],
    ['rhythmCannon', 'rhythm-cannon-v1', { scene: 'cannon', effectsVolume: 120 }],
    ['rhythmPaintball', 'rhythm-paintball-v1', { scene: 'paintball', effectsVolume: 120 }],
  ])('%s builds %s records and gets %j', (task, protocol, extras) => {
    expect(engineGameExtras(task, 120)).toEqual(extras);
    const built = engineRecordBuilders[task]('p1', new Date().toISOString(), [], 'practice', 3, 72, 90);
    expect(built).toMatchObject({ task, protocolVersion: protocol, startLevel: 3, bpm: 72, configuredDurationSeconds: 90, mode: 'practice' });
  });
});

describe('buildDriveRecord', () => {
  it('writes the drive fields in order, with the game’s elapsed time and no tempo', () => {
    const trials = [trial(0, true, { targetKind: 'coin', decisionCorrect: true }), trial(0, false, { targetKind: 'barrier', decisionCorrect: false, collision: true })];
    const config = { durationSeconds: 90, difficulty: 2, route: 'city', seed: 7 };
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
