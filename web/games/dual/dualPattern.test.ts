import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import {
  dualCycleGrid, dualHitBeats, dualPatternForCycle, dualSchedule, dualStageBeats, isDualCycleStart, type DualTarget,
} from './dualPattern';

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });
const brief = (targets: DualTarget[]) => targets.map((t) => `${t.beatIndex}${t.hand[0]}`);

describe('dualHitBeats', () => {
  it.each([
    [4, 4, [0, 1, 2, 3]], [4, 2, [0, 2]], [4, 3, [0, 1, 2]], [6, 3, [0, 2, 4]], [6, 2, [0, 3]], [5, 2, [0, 2]], [4, 9, [0, 1, 2, 3]],
  ])('cycle %i with %i hits strikes on %j', (cycle, hits, beats) => {
    expect(dualHitBeats(cycle, hits)).toEqual(beats);
  });
});

describe('dualPatternForCycle', () => {
  it('names the notes in notation mode', () => {
    expect(dualPatternForCycle(config(), 3)).toEqual({
      id: 'notation', label: '左 四分音符 · 右 八分音符', cycleBeats: 4, leftHits: 4, rightHits: 8, leftNote: 'quarter', rightNote: 'eighth',
    });
  });

  it('rotates every preset but the first in mixed mode', () => {
    expect([0, 1, 2, 3, 4].map((k) => dualPatternForCycle(config({ mode: 'mixed' }), k).id)).toEqual([
      'leftFourRightTwo', 'leftTwoRightFour', 'leftThreeRightTwo', 'leftTwoRightThree', 'leftFourRightTwo',
    ]);
  });

  it.each([
    [{ mode: 'preset', presetId: 'leftTwoRightThree' }, 'leftTwoRightThree'],
    [{ mode: 'preset', presetId: 'nothing' }, 'leftFourRightTwo'],
    [{ mode: 'custom', cycleBeats: 5, leftHits: 2, rightHits: 5 }, 'custom'],
  ])('%j uses %s', (fields, id) => {
    expect(dualPatternForCycle(config(fields), 0).id).toBe(id);
  });
});

describe('dualSchedule', () => {
  it.each([0, -4, Number.NaN, Number.POSITIVE_INFINITY])('is empty for %d beats', (beats) => {
    expect(dualSchedule(config(), beats)).toEqual([]);
  });

  it('orders the default notation over 8 beats left first', () => {
    const targets = dualSchedule(config(), 8);
    expect(targets).toHaveLength(24);
    expect(brief(targets).slice(0, 6)).toEqual(['0l', '0r', '0.5r', '1l', '1r', '1.5r']);
    expect(targets[0]).toEqual({
      id: 'dual-notation-0-0-left', hand: 'left', beatIndex: 0, cycleIndex: 0, cycleBeat: 0, patternId: 'notation',
    });
    expect(targets.find((t) => t.beatIndex === 5.5)?.id).toBe('dual-notation-1-3-right');
  });

  it('stops each hand before a fractional end', () => {
    expect(brief(dualSchedule(config(), 27.5)).slice(-2)).toEqual(['27l', '27r']);
    expect(brief(dualSchedule(config({ rightNote: 'sixteenth' }), 27.5)).slice(-3)).toEqual(['27l', '27r', '27.25r']);
    const preset = dualSchedule(config({ mode: 'preset', presetId: 'sameFour' }), 27.5);
    expect(preset[preset.length - 1].beatIndex).toBe(26);
  });

  it('gives coinciding notes of both hands exactly equal positions', () => {
    const targets = dualSchedule(config({ leftNote: 'eighth', rightNote: 'sixteenth' }), 4);
    const half = targets.filter((t) => t.beatIndex === 0.5);
    expect(half.map((t) => t.hand)).toEqual(['left', 'right']);
    const triplets = dualSchedule(config({ rightNote: 'eighthTriplet' }), 1).map((t) => t.cycleBeat);
    expect(triplets).toEqual([0, 0, 1 / 3, 2 / 3]);
  });

  it('walks mixed cycles of different lengths', () => {
    const targets = dualSchedule(config({ mode: 'mixed' }), 20);
    const beat14 = targets.filter((t) => t.beatIndex === 14);
    expect(beat14.map((t) => [t.id, t.cycleIndex, t.cycleBeat, t.patternId])).toEqual([
      ['dual-3-0-left', 3, 0, 'leftTwoRightThree'],
      ['dual-3-0-right', 3, 0, 'leftTwoRightThree'],
    ]);
    expect(targets.every((t) => isDualCycleStart(t) === (t.cycleBeat === 0))).toBe(true);
  });

  it('plays custom hit beats and cuts the last cycle short', () => {
    const targets = dualSchedule(config({ mode: 'custom', cycleBeats: 4, leftHits: 3, rightHits: 1 }), 6);
    expect(brief(targets)).toEqual(['0l', '0r', '1l', '2l', '4l', '4r', '5l']);
  });
});

describe('dualStageBeats', () => {
  it.each([
    [{}, 'demo', 4], [{}, 'left', 8], [{ mode: 'preset', presetId: 'leftThreeRightTwo' }, 'demo', 6],
    [{ mode: 'preset', presetId: 'leftThreeRightTwo' }, 'both', 12], [{ mode: 'mixed' }, 'demo', 4], [{ mode: 'mixed' }, 'right', 8],
  ])('%j %s lasts %i beats', (fields, stage, beats) => {
    expect(dualStageBeats(config(fields), stage)).toBe(beats);
  });
});

describe('dualCycleGrid', () => {
  const show = (grid: string[][]) => grid.map((c) => (c.length === 2 ? 'B' : c.length === 0 ? '.' : c[0] === 'left' ? 'L' : 'R')).join(' ');
  it.each([
    ['quarter', 'quarter', 'B'], ['quarter', 'eighth', 'B R'], ['quarter', 'eighthTriplet', 'B R R'],
    ['quarter', 'sixteenth', 'B R R R'], ['eighth', 'eighthTriplet', 'B . R L R .'], ['eighth', 'sixteenth', 'B R B R'],
    ['sixteenth', 'quarter', 'B L L L'],
  ])('notation %s / %s is %s', (leftNote, rightNote, grid) => {
    expect(show(dualCycleGrid(config({ leftNote, rightNote })))).toBe(grid);
  });

  it.each([
    ['sameFour', 'B B B B'], ['leftFourRightTwo', 'B L B L'], ['leftTwoRightFour', 'B R B R'],
    ['leftThreeRightTwo', 'B . L R L .'], ['leftTwoRightThree', 'B . R L R .'],
  ])('preset %s is %s', (presetId, grid) => {
    expect(show(dualCycleGrid(config({ mode: 'preset', presetId })))).toBe(grid);
  });
});
