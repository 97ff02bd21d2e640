import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { DualRound, EXTRA_FEEDBACK, MISS_FEEDBACK, dualRoundShape, type DualRoundSetup } from './dualRound';

const config = (fields: Partial<DualRhythmConfig> = {}): DualRhythmConfig => ({ ...defaultDualConfig, ...fields });

/** A round at 60 BPM whose first beat is heard at page time 10 000 ms (audio time 0). */
function makeRound(setup: Partial<DualRoundSetup> = {}) {
  let n = 0;
  let now = 0;
  const round = new DualRound(
    { config: config(), bpm: 60, startLevel: 2, durationSeconds: 8, ...setup },
    { uuid: () => `id-${(n += 1)}`, isoAt: (ms) => `t${Math.round(ms)}`, pageNow: () => now },
  );
  const beatMs = round.shape.beatMs;
  const pageTimeOfBeat = (beat: number) => 10000 + beat * beatMs;
  const tap = (hand: 'left' | 'right', position: number, motion?: Parameters<DualRound['tap']>[0]['motion']) =>
    round.tap({ hand, time: pageTimeOfBeat(position), position, pageTimeOfBeat, motion });
  const misses = (position: number) => {
    now = pageTimeOfBeat(position);
    return round.collectMisses((position * beatMs) / 1000, 0, (audio) => 10000 + audio * 1000);
  };
  return { round, tap, misses };
}

describe('dualRoundShape', () => {
  it.each([
    ['timed', { durationSeconds: 30, bpm: 54 }, { totalBeats: 27, unlimited: false, visibleBeats: 4, activeHands: ['left', 'right'] }],
    ['short timed', { durationSeconds: 0.5, bpm: 60 }, { totalBeats: 1 }],
    ['unlimited', { durationSeconds: 0 }, { totalBeats: 512, unlimited: true }],
    ['left stage', { guideStage: 'left', durationSeconds: 0 }, { totalBeats: 8, unlimited: false, visibleBeats: 2, activeHands: ['left'] }],
    ['demonstration', { guideStage: 'demo' }, { totalBeats: 4, activeHands: [] }],
  ] as const)('%s', (_name, setup, shape) => {
    expect(dualRoundShape({ config: config(), bpm: 60, startLevel: 1, durationSeconds: 10, ...setup })).toMatchObject(shape);
  });
});

describe('taps', () => {
  it('grades the edges of the first beat', () => {
    const { round, tap } = makeRound();
    expect(tap('left', -0.2)).toBe('ignored');
    expect(tap('left', -0.12)).toBe('hit');
    expect(round.trials[0]).toMatchObject({ timingErrorMs: -120, correct: true, reactionTimeMs: 120, expectedAtMs: 10000, tapAtMs: 9880 });
    expect(round.feedback.left).toEqual({ kind: 'early', text: '早了 120 ms' });
    expect(tap('left', -0.1)).toBe('ignored');
    expect(round.trials).toHaveLength(1);
  });

  it.each<[string, number | null, number, string]>([
    // the note at beat 0 tapped 40 ms early
    ['not heard yet: against where the clock expects it', null, -40, '准确'],
    ['heard 30 ms late: against where it was heard', 10030, -70, '早了 70 ms'],
  ])('measures a hit on a note %s', (_name, heardAt, error, text) => {
    const { round } = makeRound();
    const pageTimeOfBeat = (beat: number) => 10000 + beat * 1000;
    round.tap({ hand: 'left', time: 9960, position: -0.04, pageTimeOfBeat, heardTimeOfBeat: () => heardAt });
    expect(round.trials[0]).toMatchObject({ timingErrorMs: error, reactionTimeMs: -error, expectedAtMs: 9960 - error, tapAtMs: 9960 });
    expect(round.feedback.left?.text).toBe(text);
  });

  it('measures a hit again once its note is heard, and leaves extra taps as they are', () => {
    const { round, tap } = makeRound();
    tap('left', -0.04);
    tap('left', 0.3);
    round.measureAgain('id-1', 9960, 10020);
    round.measureAgain('id-2', 10300, 10020);
    expect(round.trials.map((t) => [t.timingErrorMs, t.expectedAtMs, t.reactionTimeMs])).toEqual([[-60, 10020, 60], [0, 10300, 0]]);
  });

  it('writes a hit with its fields in order', () => {
    const { round, tap } = makeRound();
    tap('right', 0.52);
    expect(Object.keys(round.trials[0])).toEqual([
      'id', 'tapAtMs', 'answeredAt', 'inputSource', 'hand', 'expectedAtMs', 'timingErrorMs', 'correct', 'reactionTimeMs', 'patternId', 'cycleIndex',
    ]);
    expect(round.trials[0]).toMatchObject({ inputSource: 'screen', hand: 'right', timingErrorMs: 20, patternId: 'notation', answeredAt: 't10520' });
    expect(round.feedback.right).toEqual({ kind: 'perfect', text: '准确' });
  });

  it('keeps the sensor on a wrist tap, a null latency included', () => {
    const { round, tap } = makeRound();
    tap('left', 1, { peakUs: 5, latencyMs: null, deviceId: 'AA', deviceName: 'CV-1' });
    expect(round.trials[0]).toMatchObject({ inputSource: 'wrist', inputLatencyMs: null, inputDeviceName: 'CV-1', deviceId: 'AA' });
    expect(Object.keys(round.trials[0]).slice(3, 8)).toEqual(['inputSource', 'inputLatencyMs', 'inputDeviceName', 'hand', 'deviceId']);
  });

  it('turns an unmatched tap in the round into an extra tap that resets the combo', () => {
    const { round, tap } = makeRound({ config: config({ mode: 'preset', presetId: 'leftTwoRightFour' }) });
    tap('left', 0);
    tap('right', 0);
    expect(round.combo).toBe(2);
    expect(tap('left', 5.5)).toBe('extra');
    expect(round.combo).toBe(0);
    expect(round.trials[2]).toMatchObject({
      extraTap: true, correct: false, timingErrorMs: 0, reactionTimeMs: 0, expectedAtMs: 15500, tapAtMs: 15500,
      patternId: 'leftTwoRightFour', cycleIndex: 1,
    });
    expect(round.feedback.left).toEqual({ kind: 'extra', text: EXTRA_FEEDBACK });
  });

  it('ignores an unmatched tap after the last beat', () => {
    const { tap } = makeRound();
    expect(tap('left', 8.5)).toBe('ignored');
  });

  it('ignores the assisted hand and marks stage trials', () => {
    const { round, tap } = makeRound({ guideStage: 'left', guideRound: 3 });
    expect(tap('right', 0)).toBe('ignored');
    tap('left', 0);
    expect(round.trials[0]).toMatchObject({ guidanceStage: 'left', guidanceRound: 3 });
    expect(Object.keys(round.trials[0]).slice(-2)).toEqual(['guidanceStage', 'guidanceRound']);
    const demo = makeRound({ guideStage: 'demo' });
    expect(demo.tap('left', 0)).toBe('ignored');
  });

  it('ignores taps once finished', () => {
    const { round, tap } = makeRound();
    expect(round.finish()).toBe(true);
    expect(round.finish()).toBe(false);
    expect(tap('left', 0)).toBe('ignored');
  });
});

describe('misses and the end', () => {
  it('misses a note once the judged time has passed its window', () => {
    const { round, misses } = makeRound();
    expect(misses(0.15)).toBe(0);
    expect(misses(0.151)).toBe(2);
    expect(round.trials[0]).toEqual({
      id: 'id-1', expectedAtMs: 10000, tapAtMs: 10150, timingErrorMs: 150, correct: false, reactionTimeMs: 150,
      answeredAt: 't10151', inputSource: 'none', hand: 'left', patternId: 'notation', cycleIndex: 0,
    });
    expect(round.states.get('dual-notation-0-0-left')).toBe('miss');
    expect(round.feedback.left).toEqual({ kind: 'miss', text: MISS_FEEDBACK });
  });

  it('misses every overdue note at once after a gap and completes the round', () => {
    const { round, tap, misses } = makeRound({ durationSeconds: 4 });
    tap('left', 0);
    expect(round.isComplete(4)).toBe(false);
    expect(misses(5)).toBe(11);
    expect(round.isComplete(3.9)).toBe(false);
    expect(round.isComplete(4)).toBe(true);
  });

  it('never completes an unlimited round and grows it ahead of the position', () => {
    const { round } = makeRound({ durationSeconds: 0 });
    expect(round.grow(495)).toBe(false);
    expect(round.grow(496)).toBe(true);
    expect(round.shape.totalBeats).toBe(1024);
    expect(round.schedule[round.schedule.length - 1].beatIndex).toBe(1023.5);
    expect(round.grow(2000)).toBe(true);
    expect(round.shape.totalBeats).toBe(2048);
    expect(round.isComplete(5000)).toBe(false);
  });
});

describe('the sounds of a round', () => {
  it('are three lead-in kicks, then the notes of both hands in time order', () => {
    const { round } = makeRound({ durationSeconds: 2 });
    const sounds = [-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6].map((i) => round.sound(i, 10));
    expect(sounds.map((s) => s && [s.time, s.target?.hand ?? 'kick'])).toEqual([
      undefined, [7, 'kick'], [8, 'kick'], [9, 'kick'],
      [10, 'left'], [10, 'right'], [10.5, 'right'], [11, 'left'], [11, 'right'], [11.5, 'right'], undefined,
    ]);
  });
});
