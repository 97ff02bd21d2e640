import { endRoundsAfterNineSeconds, roundEndedAt, roundStartedAt } from '../records/testing/roundClock';
import type { RhythmTrial, SessionRecord } from '../records/trainingTypes';
import { scoreRhythmTrials } from '../records/sessionScoring';
import { pictureUrl } from '../gameKit/taskPictures';
import {
  beatRecordBuilder, descriptorOf, gameOfTask, isBeatTask, isRhythmTask, isRhythmTaskOrLegacy, isTaskPlayable, scoreRecord, taskInfos,
  uploadNameOf,
} from './gameRegistry';

const beat = (timingErrorMs: number, correct = true): RhythmTrial =>
  ({ id: 'b', expectedAtMs: 0, tapAtMs: timingErrorMs, timingErrorMs, correct, reactionTimeMs: Math.abs(timingErrorMs), answeredAt: '', inputSource: 'keyboard' });
const miss = (): RhythmTrial => ({ ...beat(555, false), inputSource: 'none' });

describe('engine games', () => {
  const startedAt = roundStartedAt;
  endRoundsAfterNineSeconds();

  it.each([
    ['rhythm', 'rhythm-v2', {}],
    ['rhythmContinue', 'rhythm-continue-v1', {}],
    ['rhythmFruit', 'rhythm-fruit-v1', {}],
    ['rhythmDrum', 'rhythm-drum-v1', { effectsVolume: 120 }],
    ['rhythmBasketball', 'rhythm-basketball-v1', { sport: 'basketball' }],
    ['rhythmSoccer', 'rhythm-soccer-v1', { sport: 'soccer' }],
    ['rhythmCannon', 'rhythm-cannon-v1', { scene: 'cannon', effectsVolume: 120 }],
    ['rhythmPaintball', 'rhythm-paintball-v1', { scene: 'paintball', effectsVolume: 120 }],
  ])('%s builds %s records and gets %j', (task, protocol, extras) => {
    expect(descriptorOf(task)?.extras?.(task, 120) ?? {}).toEqual(extras);
    const built = beatRecordBuilder(task)!('p1', startedAt, [], 'practice', 3, 72, 90);
    expect(built).toMatchObject({ task, protocolVersion: protocol, startLevel: 3, bpm: 72, configuredDurationSeconds: 90, mode: 'practice', participantId: 'p1', trials: [], durationSeconds: 9.1 });
    expect(built.endedAt).toBe(roundEndedAt);
    expect(isBeatTask(task)).toBe(true);
  });

  it.each(['rhythmColor', 'rhythmDrive', 'rhythmDual'])('%s builds its own records and is no beat task', (task) => {
    expect(beatRecordBuilder(task)).toBeUndefined();
    expect(isBeatTask(task)).toBe(false);
  });
});

describe('unknown tasks', () => {
  it.each(['rhythmNew', 'constructor', ''])('%j has no game, nothing to play and no beat builder', (task) => {
    expect(descriptorOf(task)).toBeUndefined();
    expect(gameOfTask(task, { practiceMode: 'free' })).toBeUndefined();
    expect(isTaskPlayable(task)).toBe(false);
    expect(beatRecordBuilder(task)).toBeUndefined();
  });
});

describe('task descriptions', () => {
  it('names every task once, each with a picture, a tag and an upload name', () => {
    const ids = taskInfos.map((t) => t.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const info of taskInfos) {
      expect(pictureUrl(info.image)).toBeTruthy();
      expect(info.brainTag).toMatch(/ · /);
      expect(info.description).toMatch(/。$/);
      expect(uploadNameOf(info.id)).toBe(info.uploadName);
    }
  });
});

describe('scoreSession', () => {
  const record = (task: string, trials: unknown[]) => ({ task, trials }) as SessionRecord;

  it('scores drive records by their decision rate', () => {
    const trials = [
      { correct: true, decisionCorrect: true, targetKind: 'coin' },
      { correct: false, decisionCorrect: false, targetKind: 'barrier' },
    ];
    expect(scoreRecord(record('rhythmDrive', trials))).toEqual({ completed: 2, correct: 1, accuracy: 50, medianReactionTime: 0, meanTimingError: 0, congruentAccuracy: 50, incongruentAccuracy: 50 });
  });

  it('scores colour records from the summary without the level goal', () => {
    const trials = [
      { correct: true, shouldRespond: true, responded: true, timingTask: 'rhythm', timingErrorMs: -42, inputSource: 'screen' },
      { correct: true, shouldRespond: false, responded: false, timingTask: 'rhythm', inputSource: 'none' },
    ];
    const metrics = scoreRecord(record('rhythmColor', trials));
    expect(metrics).toMatchObject({ reactionMs: 0, timingMs: 42, medianReactionTime: 42, meanTimingError: 0, congruentAccuracy: 100, incongruentAccuracy: 100 });
    expect(metrics).not.toHaveProperty('timingSdMs');
    expect(Object.keys(metrics).slice(-4)).toEqual(['medianReactionTime', 'meanTimingError', 'congruentAccuracy', 'incongruentAccuracy']);
  });

  it.each(['rhythm', 'rhythmDual', 'rhythmEnglish'])('scores %s by its beats', (task) => {
    expect(scoreRecord(record(task, [beat(10), miss()]))).toEqual(scoreRhythmTrials([beat(10), miss()]));
  });

  it('scores foreign tasks as responses', () => {
    const trials = [
      { correct: true, responded: true, shouldRespond: true, reactionTimeMs: 300 },
      { correct: false, responded: true, shouldRespond: false, reactionTimeMs: 100 },
      { correct: false, responded: false, shouldRespond: true, reactionTimeMs: 0 },
      { correct: true, responded: false, shouldRespond: false, reactionTimeMs: 0 },
    ];
    expect(scoreRecord(record('stroop', trials))).toEqual({ completed: 4, correct: 2, accuracy: 50, medianReactionTime: 300, commissions: 1, omissions: 1 });
  });
});

describe('task lists', () => {
  it.each([
    ['rhythmDrive', true, true],
    ['rhythmColor', true, true],
    ['rhythmEnglish', false, true],
    ['stroop', false, false],
  ])('%s', (task, rhythm, legacy) => {
    expect(isRhythmTask(task)).toBe(rhythm);
    expect(isRhythmTaskOrLegacy(task)).toBe(legacy);
  });
});

describe('upload names', () => {
  it.each([
    ['rhythm', '节奏训练'],
    ['rhythmDrive', '节奏训练 \u00b7 节奏驾车'],
    ['rhythmEnglish', '节奏训练 \u00b7 英语切水果'],
    ['rhythmContinue', '节奏训练 \u00b7 节拍消失继续拍'],
    ['rhythmColor', '节奏训练 \u00b7 毛球节拍'],
    ['rhythmDual', '节奏训练 \u00b7 双手节奏基本功'],
  ])('%s → %s', (task, name) => {
    expect(uploadNameOf(task)).toBe(name);
  });

  it.each(['rhythmNew', 'constructor', ''])('has no name for %j', (task) => {
    expect(uploadNameOf(task)).toBeUndefined();
  });
});
