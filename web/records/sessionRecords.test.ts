import { endRoundsAfterNineSeconds, roundStartedAt } from './testing/roundClock';
import { beatBuilder, sessionEndFields } from './sessionRecords';

const startedAt = roundStartedAt;
endRoundsAfterNineSeconds();

describe('sessionEndFields', () => {
  it.each([
    { ms: 9123, seconds: 9.1 },
    { ms: 9150, seconds: 9.2 },
    { ms: 400, seconds: 0.4 },
    { ms: 449, seconds: 0.4 },
  ])('$ms ms after the start lasts $seconds s', ({ ms, seconds }) => {
    vi.setSystemTime(Date.parse(startedAt) + ms);
    expect(sessionEndFields(startedAt)).toEqual({ endedAt: new Date(Date.parse(startedAt) + ms).toISOString(), durationSeconds: seconds });
  });
});

describe('beat builders', () => {
  it.each([
    ['rhythm', 'rhythm-v2'],
    ['rhythmFruit', 'rhythm-fruit-v1'],
  ] as const)('writes task %s, version %s', (task, protocolVersion) => {
    const record = beatBuilder(task, protocolVersion)('p1', startedAt, [], 'practice', 2, 72, 45);
    expect(record).toMatchObject({ participantId: 'p1', task, protocolVersion, bpm: 72, configuredDurationSeconds: 45, mode: 'practice', startLevel: 2, trials: [], durationSeconds: 9.1 });
    expect(record.endedAt).toBe('2026-01-31T08:05:09.123Z');
  });

  const buildRhythmRecord = beatBuilder('rhythm', 'rhythm-v2');

  it('defaults to 54 BPM and 60 seconds', () => {
    const record = buildRhythmRecord('p1', startedAt, [], 'practice', 1);
    expect(record.bpm).toBe(54);
    expect(record.configuredDurationSeconds).toBe(60);
  });

  it('draws a new id for every record', () => {
    expect(buildRhythmRecord('p1', startedAt, [], 'practice', 1).id).not.toBe(buildRhythmRecord('p1', startedAt, [], 'practice', 1).id);
  });
});
