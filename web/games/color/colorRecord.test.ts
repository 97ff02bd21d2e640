import { endRoundsAfterNineSeconds, roundStartedAt } from '../../records/testing/roundClock';
import { buildColorRecord } from './colorRecord';

const startedAt = roundStartedAt;
endRoundsAfterNineSeconds();

describe('buildColorRecord', () => {
  it.each([
    { elapsedMs: 59500, seconds: 60 },
    { elapsedMs: 59499, seconds: 59 },
  ])('stores $elapsedMs ms as $seconds s', ({ elapsedMs, seconds }) => {
    const config = { level: 4, mode: 'react', play: 'challenge', input: 'single' };
    const record = buildColorRecord('p1', startedAt, [], config, 60, 60, elapsedMs, 1234);
    expect(record).toMatchObject({ task: 'rhythmColor', protocolVersion: 'rhythm-color-v4', durationSeconds: seconds, startLevel: 4, mode: 'practice', colorSeed: 1234, colorConfig: config });
  });
});
