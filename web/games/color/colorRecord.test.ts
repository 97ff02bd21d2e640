import { buildColorRecord } from './colorRecord';

const startedAt = '2026-01-31T08:05:00.000Z';
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-01-31T08:05:09.123Z'));
});
afterEach(() => vi.useRealTimers());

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
