import { medianValue, scoreRhythmTrials, sessionSummaryLine } from './sessionScoring';
import type { RhythmTrial, SessionRecord } from './trainingTypes';

const beat = (timingErrorMs: number, correct = true): RhythmTrial =>
  ({ id: 'b', expectedAtMs: 0, tapAtMs: timingErrorMs, timingErrorMs, correct, reactionTimeMs: Math.abs(timingErrorMs), answeredAt: '', inputSource: 'keyboard' });
const miss = (): RhythmTrial => ({ ...beat(555, false), inputSource: 'none' });
const extra = (): RhythmTrial => ({ ...beat(-40, false), extraTap: true });

describe('scoreRhythmTrials', () => {
  it.each([
    { name: 'empty', trials: [], want: { completed: 0, correct: 0, accuracy: 0, timingSdMs: 0, medianReactionTime: 0, meanTimingError: 0, congruentAccuracy: 0, incongruentAccuracy: 0 } },
    { name: 'one beat at -30', trials: [beat(-30)], want: { timingSdMs: 0, medianReactionTime: 30, meanTimingError: -30 } },
    { name: '-10 and 20', trials: [beat(-10), beat(20)], want: { meanTimingError: 5, timingSdMs: 21, medianReactionTime: 15 } },
    { name: 'odd median unrounded', trials: [beat(3.5), beat(-7.25), beat(12.4)], want: { medianReactionTime: 7.25 } },
    { name: 'even median', trials: [beat(3), beat(4), beat(-6), beat(9)], want: { medianReactionTime: 5 } },
    { name: 'mean -2.5 rounds up', trials: [beat(-2), beat(-3)], want: { meanTimingError: -2 } },
    { name: 'extra taps in the divisor', trials: [...Array.from({ length: 10 }, () => beat(0)), extra(), extra()], want: { completed: 12, correct: 10, accuracy: 83, congruentAccuracy: 83 } },
    { name: 'misses only in the divisor', trials: [beat(10), miss()], want: { completed: 2, accuracy: 50, medianReactionTime: 10, meanTimingError: 10, timingSdMs: 0 } },
    {
      name: 'a tap without a timing error is not a 0 ms hit',
      trials: [beat(40), beat(60), { ...beat(0), timingErrorMs: undefined } as unknown as RhythmTrial],
      want: { completed: 3, correct: 3, meanTimingError: 50, medianReactionTime: 50, timingSdMs: 14 },
    },
  ])('$name', ({ trials, want }) => {
    expect(scoreRhythmTrials(trials)).toMatchObject(want);
  });

  it('keeps the field order of the metrics', () => {
    expect(Object.keys(scoreRhythmTrials([]))).toEqual(['completed', 'correct', 'accuracy', 'timingSdMs', 'medianReactionTime', 'meanTimingError', 'congruentAccuracy', 'incongruentAccuracy']);
  });
});

describe('medianValue', () => {
  it.each([
    [[], 0],
    [[7.5], 7.5],
    [[1, 2], 2],
    [[-3, -2], -2],
  ])('%j gives %d', (values, want) => expect(medianValue(values)).toBe(want));
});

describe('sessionSummaryLine', () => {
  const base = { task: 'rhythm', protocolVersion: 'rhythm-v2', trials: [], durationSeconds: 125.6 } as unknown as SessionRecord;
  it.each([
    [{ configuredDurationSeconds: 0, bpm: 72 }, '不限时 · 实际 126 秒 · 72 BPM'],
    [{ configuredDurationSeconds: 60 }, '60 秒 · 54 BPM'],
    [{ configuredDurationSeconds: null, bpm: null }, '126 秒 · 54 BPM'],
    [{ configuredDurationSeconds: 42.5, bpm: 60 }, '42.5 秒 · 60 BPM'],
    [{ task: 'rhythmEnglish', protocolVersion: 'rhythm-english-v1', englishConfig: { level: 3 }, trials: [{}, {}], bpm: 66 }, '第 3 级 · 2 题 · 126 秒 · 66 BPM'],
    [{ task: 'rhythmEnglish', protocolVersion: 'rhythm-english-v3', englishConfig: { level: 1 }, bpm: 66 }, '第 1 级 · 0 次回应 · 126 秒 · 66 BPM'],
    [{ task: 'rhythmEnglish', protocolVersion: 'rhythm-english-v2', englishConfig: { level: 1 }, bpm: 66 }, '第 1 级 · 0 拍 · 126 秒 · 66 BPM'],
  ])('%j reads %s', (fields, line) => {
    expect(sessionSummaryLine({ ...base, ...fields } as SessionRecord)).toBe(line);
  });
});
