import { canReplay, resultGameName, resultNextAction, resultParams, resultStatusLine } from './resultLines';
import { record, trialsAt } from '../records/testing/testRecords';

const guided = () => record({ task: 'rhythmDual', bpm: 72, durationSeconds: 95.6, configuredDurationSeconds: 0, dualRhythmConfig: { practiceMode: 'guided' } });
const drive = (endReason: string) =>
  record({ task: 'rhythmDrive', bpm: undefined, durationSeconds: 41.6, endReason, driveConfig: { durationSeconds: 90, difficulty: 1 } });

describe('result lines', () => {
  it('names a guided two-hand round and writes its own parameter and status lines', () => {
    expect(resultGameName(guided())).toBe('双手带练');
    expect(resultParams(guided())).toBe('分段练习 · 实际 96 秒 · 72 BPM');
    expect(resultStatusLine(guided())).toBe('只统计你练习的部分');
  });

  it.each([
    ['collisions', '累计 3 次碰撞，本轮结束'],
    ['completed', '本局时间已完成'],
    ['stopped', '主动结束，成绩已记录'],
  ])('a drive round ending by %s reads %s', (endReason, status) => {
    expect(resultStatusLine(drive(endReason))).toBe(status);
    expect(resultParams(drive(endReason))).toBe('自主驾车 · 42 秒');
  });

  it('other rounds take the session summary line and have no status line', () => {
    const free = record({ configuredDurationSeconds: 0, durationSeconds: 125.6, bpm: 72 });
    expect(resultParams(free)).toBe('不限时 · 实际 126 秒 · 72 BPM');
    expect(resultStatusLine(free)).toBeUndefined();
    expect(resultNextAction(free, false)).toBeUndefined();
  });
});

describe('level rounds', () => {
  it.each([
    [10, 95, '第 10 关 · 全部通关', undefined],
    [4, 95, '第 4 关 · 过关', { kind: 'rhythmLevel', label: '下一关 · 第 5 关', level: 5 }],
    [4, 40, '第 4 关 · 再挑战一次', undefined],
  ])('level %s at %s%% reads %s', (rhythmLevel, accuracy, status, action) => {
    const round = record({ rhythmLevel, trials: trialsAt(accuracy, 20) });
    expect(resultStatusLine(round)).toBe(status);
    expect(resultNextAction(round, false)).toEqual(action);
  });

  it('offers no next level when the save failed', () => {
    expect(resultNextAction(record({ rhythmLevel: 4, trials: trialsAt(95, 20) }), true)).toBeUndefined();
  });
});

describe('colour challenge', () => {
  const colourTrials = (correct: boolean) =>
    Array.from({ length: 40 }, (_, i) => ({ id: `c${i}`, expectedAtMs: 0, tapAtMs: 0, timingErrorMs: 0, correct, reactionTimeMs: 0, answeredAt: '', inputSource: 'keyboard', shouldRespond: true, responded: correct, timingTask: 'rhythm', trainingTask: 'sync' }));
  const colour = (level: number, correct: boolean) =>
    record({ task: 'rhythmColor', startLevel: level, colorConfig: { level, mode: 'inhibit', play: 'challenge', input: 'single', task: 'sync' }, trials: colourTrials(correct) });

  it('a passed challenge below 10 offers the next colour level; at 10 everything is done', () => {
    expect(resultStatusLine(colour(3, true))).toBe('第 3 关 · 闯关通过');
    expect(resultNextAction(colour(3, true), false)).toEqual({ kind: 'gameLevel', label: '进入第 4 关' });
    expect(resultStatusLine(colour(10, true))).toBe('第 10 关 · 全部关卡完成');
    expect(resultNextAction(colour(10, true), false)).toBeUndefined();
  });

  it('a failed challenge asks for another go', () => {
    expect(resultStatusLine(colour(3, false))).toBe('第 3 关 · 再练一次');
    expect(resultNextAction(colour(3, false), false)).toBeUndefined();
  });
});

describe('replay', () => {
  it('is offered for this program’s tasks but not for old records of a removed game', () => {
    expect(canReplay(record())).toBe(true);
    expect(canReplay(record({ task: 'rhythmEnglish' }))).toBe(false);
  });
});

describe('a round of a task this program does not know', () => {
  it.each(['rhythmRowing', 'constructor'])('%s shows under the common title and lines, without replay', (task) => {
    const unknown = record({ task, bpm: 60, configuredDurationSeconds: 60 });
    expect(resultGameName(unknown)).toBe('节奏训练');
    expect(resultParams(unknown)).toBe('60 秒 · 60 BPM');
    expect(resultNextAction(unknown, false)).toBeUndefined();
    expect(canReplay(unknown)).toBe(false);
  });
});
