import { engineGameExtras } from './gameRegistry';
import { engineRecordBuilders } from './trainingRecords';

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
