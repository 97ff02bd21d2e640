import { defaultDualConfig } from '../games/dual/dualRhythmConfig';
import {
  buildBasketballRecord,
  buildCannonRecord,
  buildColorRecord,
  buildContinueRecord,
  buildDrumRecord,
  buildDualRecord,
  buildFruitRecord,
  buildPaintballRecord,
  buildRhythmRecord,
  buildSoccerRecord,
  sessionEndFields,
} from './sessionRecords';
import type { RhythmTrial } from './trainingTypes';

const startedAt = '2026-01-31T08:05:00.000Z';
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-01-31T08:05:09.123Z'));
});
afterEach(() => vi.useRealTimers());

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
    [buildRhythmRecord, 'rhythm', 'rhythm-v2'],
    [buildContinueRecord, 'rhythmContinue', 'rhythm-continue-v1'],
    [buildFruitRecord, 'rhythmFruit', 'rhythm-fruit-v1'],
    [buildDrumRecord, 'rhythmDrum', 'rhythm-drum-v1'],
    [buildBasketballRecord, 'rhythmBasketball', 'rhythm-basketball-v1'],
    [buildSoccerRecord, 'rhythmSoccer', 'rhythm-soccer-v1'],
    [buildCannonRecord, 'rhythmCannon', 'rhythm-cannon-v1'],
    [buildPaintballRecord, 'rhythmPaintball', 'rhythm-paintball-v1'],
  ] as const)('%#: %s writes task %s, version %s', (build, task, protocolVersion) => {
    const record = build('p1', startedAt, [], 'practice', 2, 72, 45);
    expect(record).toMatchObject({ participantId: 'p1', task, protocolVersion, bpm: 72, configuredDurationSeconds: 45, mode: 'practice', startLevel: 2, trials: [], durationSeconds: 9.1 });
    expect(record.endedAt).toBe('2026-01-31T08:05:09.123Z');
  });

  it('defaults to 54 BPM and 60 seconds', () => {
    const record = buildRhythmRecord('p1', startedAt, [], 'practice', 1);
    expect(record.bpm).toBe(54);
    expect(record.configuredDurationSeconds).toBe(60);
  });

  it('draws a new id for every record', () => {
    expect(buildRhythmRecord('p1', startedAt, [], 'practice', 1).id).not.toBe(buildRhythmRecord('p1', startedAt, [], 'practice', 1).id);
  });
});

describe('buildDualRecord', () => {
  const trial = (guidanceStage: string | undefined, hand: string) => ({ id: `${guidanceStage}-${hand}`, guidanceStage, hand }) as unknown as RhythmTrial;
  const trials = [trial('demo', 'left'), trial('left', 'left'), trial('left', 'right'), trial('both', 'right'), trial(undefined, 'left')];

  it.each([
    { name: 'guided', config: { ...defaultDualConfig }, version: 'rhythm-dual-v4', kept: ['left-left', 'both-right'] },
    { name: 'notation', config: { ...defaultDualConfig, practiceMode: 'free', rightNote: 'sixteenth' }, version: 'rhythm-dual-v3', kept: trials.map((t) => t.id) },
    { name: 'preset', config: { ...defaultDualConfig, practiceMode: 'free', mode: 'preset', cycleBeats: 20 }, version: 'rhythm-dual-v2', kept: trials.map((t) => t.id) },
  ])('$name round stores $version', ({ config, version, kept }) => {
    const record = buildDualRecord('p1', startedAt, trials, 'practice', 1, 60, 0, config);
    expect(record.protocolVersion).toBe(version);
    expect(record.trials.map((t) => t.id)).toEqual(kept);
  });

  it('normalises guided and notation configs but keeps others unchanged', () => {
    const notation = buildDualRecord('p1', startedAt, [], 'practice', 1, 60, 60, { ...defaultDualConfig, practiceMode: 'free', rightNote: 'sixteenth', leftNote: 'bogus' });
    expect(notation.dualRhythmConfig).toMatchObject({ leftNote: 'quarter', leftHits: 4, rightNote: 'sixteenth', rightHits: 16, cycleBeats: 4 });
    const custom = { ...defaultDualConfig, practiceMode: 'odd', mode: 'custom', cycleBeats: 20 };
    expect(buildDualRecord('p1', startedAt, [], 'practice', 1, 60, 60, custom).dualRhythmConfig).toBe(custom);
  });

  it('stores an empty list for a guided round that only saw the demonstration', () => {
    const record = buildDualRecord('p1', startedAt, [trial('demo', 'left')], 'practice', 1, 60, 0, defaultDualConfig);
    expect(record.trials).toEqual([]);
    expect(record.configuredDurationSeconds).toBe(0);
  });
});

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
