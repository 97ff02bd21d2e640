import { endRoundsAfterNineSeconds, roundStartedAt } from '../../records/testing/roundClock';
import type { RhythmTrial } from '../../records/trainingTypes';
import { buildDualRecord } from './dualRecord';
import { defaultDualConfig } from './dualRhythmConfig';

const startedAt = roundStartedAt;
endRoundsAfterNineSeconds();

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
