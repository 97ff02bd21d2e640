import { colorGoal, colorSummary, type ColorTrialFields } from './colorSummary';
import type { ColorSettings } from './colorModel';

const go = (correct: boolean, extra: Partial<ColorTrialFields> = {}): ColorTrialFields => ({ correct, shouldRespond: true, responded: correct, trainingTask: 'select', timingTask: 'rhythm', timingErrorMs: 10, ...extra });
const stop = (correct: boolean, extra: Partial<ColorTrialFields> = {}): ColorTrialFields => ({ correct, shouldRespond: false, responded: !correct, trainingTask: 'select', timingTask: 'rhythm', ...extra });
const settings = (over: Partial<ColorSettings> = {}): ColorSettings => ({ level: 3, mode: 'react', play: 'challenge', input: 'single', task: 'select', difficulty: 'beginner', ...over });
const many = <T>(n: number, make: () => T) => Array.from({ length: n }, make);

describe('colorSummary', () => {
  it('counts go and stop cues, streaks and hands', () => {
    const trials = [
      go(true, { expectedHand: 'left', timingErrorMs: -20 }),
      go(true, { expectedHand: 'right', timingErrorMs: 40 }),
      stop(false),
      go(false, { expectedHand: 'left', responded: false }),
      stop(true),
      go(true, { extraTap: true }),
    ];
    expect(colorSummary(trials)).toMatchObject({
      completed: 6,
      correct: 4,
      accuracy: 67,
      goCount: 4,
      stopCount: 2,
      goAccuracy: 75,
      stopAccuracy: 50,
      omissions: 1,
      falseAlarms: 1,
      bestStreak: 2,
      timingCount: 2,
      timingMs: 30,
      leftCount: 2,
      leftAccuracy: 50,
      rightCount: 1,
      rightAccuracy: 100,
    });
  });

  it('takes the reaction median from valid reactions only', () => {
    const r = (ms: number, extra: Partial<ColorTrialFields> = {}) => go(true, { timingTask: 'reaction', reactionTimeMs: ms, ...extra });
    const summary = colorSummary([r(300), r(200), r(250), r(0), r(100, { premature: true }), r(120, { correct: false })]);
    expect(summary).toMatchObject({ reactionCount: 3, validReactionCount: 3, reactionMs: 250, prematureCount: 1 });
  });

  it('treats old trials without a timing task by their rule', () => {
    const summary = colorSummary([go(true, { timingTask: undefined, colorMode: 'react', reactionTimeMs: 400 }), go(true, { timingTask: undefined, colorMode: 'inhibit' })]);
    expect(summary).toMatchObject({ reactionCount: 1, timingCount: 1 });
  });

  it.each([
    { name: 'select with 6 go and 6 stop at 100%', trials: [...many(6, () => go(true)), ...many(6, () => stop(true))], passed: true },
    { name: 'select with 5 go', trials: [...many(5, () => go(true)), ...many(6, () => stop(true))], passed: false },
    { name: 'stop accuracy below 80', trials: [...many(6, () => go(true)), ...many(4, () => stop(true)), ...many(2, () => stop(false))], passed: false },
    { name: 'sync ignores stops', trials: many(12, () => go(true, { trainingTask: 'sync' })), passed: true },
    { name: 'reaction needs six valid reactions', trials: [...many(6, () => go(true, { trainingTask: 'reaction', timingTask: 'reaction', reactionTimeMs: 0 })), ...many(6, () => stop(true, { trainingTask: 'reaction' }))], passed: false },
    { name: 'legacy passes with two and two', trials: [go(true, { trainingTask: undefined }), go(true, { trainingTask: undefined }), stop(true, { trainingTask: undefined }), stop(true, { trainingTask: undefined })], passed: true },
  ])('passes without settings: $name → $passed', ({ trials, passed }) => {
    expect(colorSummary(trials).passed).toBe(passed);
  });

  it('needs the level goal only when settings are given', () => {
    const trials = [...many(6, () => go(true)), ...many(6, () => stop(true))];
    expect(colorSummary(trials).passed).toBe(true);
    expect(colorSummary(trials, settings()).passed).toBe(false);
    expect(colorSummary([...trials, ...many(6, () => go(true))], settings()).passed).toBe(true);
  });
});

describe('colorGoal', () => {
  it.each([
    { difficulty: 'challenge', target: 30 },
    { difficulty: 'advanced', target: 20 },
    { difficulty: 'custom', target: 12 },
  ])('counts to $target for $difficulty', ({ difficulty, target }) => {
    expect(colorGoal(settings({ difficulty }), [go(true), go(true, { premature: true }), stop(true)])).toEqual({ label: `完成 ${target} 次正确跟拍`, current: 1, target, reached: false });
  });

  it('counts segments of level 10 with at least 16 trials at 80%', () => {
    const segment = (n: number, correct: number) => Array.from({ length: n }, (_, i) => go(i < correct, { ruleSegment: n === 16 ? 0 : 1 }));
    const goal = colorGoal(settings({ level: 10 }), [...segment(16, 13), ...segment(17, 12)]);
    expect(goal).toEqual({ label: '完成 3 段规则挑战，每段正确率达到 80%', current: 1, target: 3, reached: false });
    expect(colorGoal(settings({ level: 10, alternateRules: false }), []).label).toBe('完成 3 段训练，每段正确率达到 80%');
  });
});
