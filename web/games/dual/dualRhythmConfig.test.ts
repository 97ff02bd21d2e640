import {
  defaultDualConfig, dualNoteByValue, dualPresets, dualStageHands, guidedScoredTrials, normalizeDualConfig, roundClamp,
  type DualRhythmConfig,
} from './dualRhythmConfig';

const config = (fields: Partial<DualRhythmConfig>): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });

describe('dualNoteByValue', () => {
  it.each([
    ['quarter', 1], ['eighth', 2], ['eighthTriplet', 3], ['sixteenth', 4], ['whole', 1], [undefined, 1],
  ])('%s has %i notes per beat', (value, subdivision) => {
    expect(dualNoteByValue(value).subdivision).toBe(subdivision);
  });
});

describe('roundClamp', () => {
  it.each([
    [2.5, 0, 10, 3], [-2.5, -10, 10, -2], [9.6, 2, 8, 8], [0, 1, 8, 1], [Number.NaN, 2, 8, 2],
  ])('%d within %i..%i gives %i', (value, min, max, expected) => {
    expect(roundClamp(value, min, max)).toBe(expected);
  });
});

describe('normalizeDualConfig', () => {
  it.each([
    ['unknown left note', { leftNote: 'whole' }, { leftNote: 'quarter', leftHits: 4 }],
    ['missing right note', { rightNote: undefined }, { rightNote: 'eighth', rightHits: 8 }],
    ['sixteenth and triplet', { leftNote: 'sixteenth', rightNote: 'eighthTriplet' }, { leftHits: 16, rightHits: 12, cycleBeats: 4 }],
    ['missing tap sound', { tapSoundEnabled: undefined }, { tapSoundEnabled: false }],
    ['custom out of range', { mode: 'custom', cycleBeats: 9.6, leftHits: 0, rightHits: 12 }, { cycleBeats: 8, leftHits: 1, rightHits: 8 }],
    ['hits clamped to the clamped cycle', { mode: 'custom', cycleBeats: 1, leftHits: 5, rightHits: 2 }, { cycleBeats: 2, leftHits: 2, rightHits: 2 }],
    ['unknown practice mode', { practiceMode: 'x' }, { practiceMode: 'free' }],
    ['free play kept', { practiceMode: 'freePlay' }, { practiceMode: 'freePlay' }],
  ])('%s', (_name, fields, expected) => {
    expect(normalizeDualConfig(config(fields as Partial<DualRhythmConfig>))).toMatchObject(expected);
  });

  it('keeps other keys and the notes of a custom config, and returns a new object', () => {
    const input = config({ mode: 'custom', leftNote: 'odd', extra: 7 });
    const out = normalizeDualConfig(input);
    expect(out).not.toBe(input);
    expect(out).toMatchObject({ leftNote: 'odd', extra: 7 });
  });
});

it('lists the five presets in order with full-width separators', () => {
  expect(dualPresets.map((p) => [p.id, p.cycleBeats, p.leftHits, p.rightHits])).toEqual([
    ['sameFour', 4, 4, 4], ['leftFourRightTwo', 4, 4, 2], ['leftTwoRightFour', 4, 2, 4],
    ['leftThreeRightTwo', 6, 3, 2], ['leftTwoRightThree', 6, 2, 3],
  ]);
  expect(dualPresets[3].label).toBe('左三右二 3：2');
});

describe('guided stages', () => {
  it.each([
    ['demo', []], ['left', ['left']], ['right', ['right']], ['both', ['left', 'right']], ['other', []],
  ])('%s plays %j', (stage, hands) => {
    expect(dualStageHands(stage)).toEqual(hands);
  });

  it('keeps only trials of the hands their stage practised', () => {
    const trials = [
      { hand: 'left', guidanceStage: 'left' },
      { hand: 'right', guidanceStage: 'left' },
      { hand: 'right', guidanceStage: 'both' },
      { hand: 'left' },
      { hand: 'left', guidanceStage: 'demo' },
    ];
    expect(guidedScoredTrials(trials)).toEqual([trials[0], trials[2]]);
  });
});
