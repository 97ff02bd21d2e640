import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { dualSchedule } from './dualPattern';
import {
  dualHandMotion, dualLeadInCount, dualNextCue, dualNoteHeight, dualNotesPerBeat, dualNoteTopPercent, dualVisibleNotes,
} from './dualScreenModel';

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });
const quarters = dualSchedule(config({ leftNote: 'quarter', rightNote: 'eighth' }), 4);

describe('dualHandMotion', () => {
  const at = (position: number, beatSeconds = 1, hand: 'left' | 'right' = 'left', notes = quarters) => {
    const m = dualHandMotion(notes, hand, position, beatSeconds);
    return [m.phase, Math.round(m.lift * 1000) / 1000];
  };

  it.each([
    ['before the approach', -1.5, ['idle', 0]],
    ['rising before the first note', -0.8, ['lift', 0.5]],
    ['top before the first note', -0.6, ['drop', 1]],
    ['striking on a note', 1.05, ['strike', 0]],
    ['strike ends after 80 ms', 1.08, ['lift', 0]],
    ['coming down after the top', 1.5, ['drop', 0.926]],
    ['half-way down', 1.7, ['drop', 0.5]],
    ['touching down on the next beat', 1.9999, ['drop', 0]],
    ['striking on the last note', 3.05, ['strike', 0]],
    ['resting after the last note', 3.2, ['idle', 0]],
  ])('quarter notes at 60 BPM, %s', (_name, position, expected) => {
    expect(at(position)).toEqual(expected);
  });

  it('keeps the strike within 15 % of the gap', () => {
    expect(at(0.074, 0.5, 'right')).toEqual(['strike', 0]);
    expect(at(0.076, 0.5, 'right')[0]).toBe('lift');
  });

  it.each([
    ['no notes', [], 0, 1],
    ['a position that is no number', quarters, Number.NaN, 1],
    ['no tempo', quarters, 1, 0],
  ])('is idle with %s', (_name, notes, position, beatSeconds) => {
    expect(dualHandMotion(notes, 'left', position, beatSeconds)).toEqual({ phase: 'idle', lift: 0 });
  });
});

describe('falling notes', () => {
  it.each([
    [4, 0, 4, 4], [0, 0, 4, 80], [2, 0, 2, 4], [-0.8, 0, 4, 95.2],
  ])('beat %d at position %d with %i visible beats sits at %d %%', (beat, position, visible, top) => {
    expect(dualNoteTopPercent(beat, position, visible)).toBeCloseTo(top, 6);
  });

  it.each([
    [320, 4, 4, 9.2], [320, 4, 1, 30], [320, 2, 2, 30], [100, 4, 4, 8],
  ])('track %i px, %i visible beats, %i per beat: %d px', (track, visible, perBeat, height) => {
    expect(dualNoteHeight(track, visible, perBeat)).toBeCloseTo(height, 6);
  });

  it('draws notes from 0.8 beat behind to 0.2 beat beyond the view', () => {
    const notes = dualVisibleNotes(quarters, 1, 2).map((n) => n.beatIndex);
    expect(Math.min(...notes)).toBe(0.5);
    expect(Math.max(...notes)).toBe(3);
  });

  it.each([
    [config({ rightNote: 'sixteenth' }), 'right', 0, 4],
    [config({ mode: 'preset', presetId: 'leftThreeRightTwo' }), 'left', 0, 1],
    [config({ mode: 'mixed' }), 'right', 4.5, 1],
    [config({ mode: 'custom', cycleBeats: 4, leftHits: 2 }), 'left', 99, 1],
  ] as const)('counts notes per beat of %j', (cfg, hand, position, perBeat) => {
    expect(dualNotesPerBeat(cfg, dualSchedule(cfg, 12), position, hand)).toBe(perBeat);
  });
});

describe('the cue and the count-in', () => {
  it.each([
    [-2, ['left', 'right']], [0, ['left', 'right']], [0.01, ['right']], [0.6, ['left', 'right']], [3.6, []],
  ])('at %d the next cue is %j', (position, hands) => {
    expect(dualNextCue(quarters, position).map((n) => n.hand)).toEqual(hands);
  });

  it('uses only the scored notes of a stage', () => {
    expect(dualNextCue(quarters.filter((n) => n.hand === 'left'), 0.2).map((n) => n.id)).toEqual(['dual-notation-0-1-left']);
  });

  it.each([[-4, 4], [-3.5, 4], [-2.5, 3], [-0.01, 1]])('at %d counts %i', (position, count) => {
    expect(dualLeadInCount(position)).toBe(count);
  });
});
