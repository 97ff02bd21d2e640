import { driveRefusedTapHint, driveTrialFeedback, type DriveFeedbackContext } from './driveFeedback';
import type { DriveTrial } from './driveSession';

type Fields = Pick<DriveTrial, 'collision' | 'correct' | 'responseKind' | 'targetKind'>;
const trial = (extra: Partial<Fields>): Fields => ({ collision: false, correct: false, responseKind: 'wrongLane', targetKind: 'coin', ...extra });
const ctx = (extra: Partial<DriveFeedbackContext> = {}): DriveFeedbackContext => ({ task: 'rhythm', rapid: false, collisions: 0, streak: 0, ...extra });

describe('driveTrialFeedback', () => {
  it.each([
    [trial({ collision: true, targetKind: 'barrier' }), ctx({ collisions: 1 }), { text: '碰到路障 · 剩余 2 次机会', sound: 'crash', crash: true }],
    [trial({ collision: true, targetKind: 'barrier' }), ctx({ collisions: 3 }), { text: '碰到路障 · 剩余 0 次机会', sound: 'crash', crash: true }],
    [trial({ responseKind: 'early' }), ctx(), { text: '拍早了，下一次等鼓点' }],
    [trial({ responseKind: 'premature' }), ctx({ task: 'reaction' }), { text: '提前预判，本次不计有效反应' }],
    [trial({ responseKind: 'miss' }), ctx(), { text: '本次漏响应，准备下一组' }],
    [trial({ responseKind: 'late' }), ctx({ rapid: true }), { text: '拍晚了，准备下一组' }],
    [trial({ responseKind: 'late' }), ctx(), { text: '本次未完成，准备下一组' }],
    [trial({ responseKind: 'duplicate' }), ctx(), { text: '本次未完成，准备下一组' }],
    [trial({ correct: true, responseKind: 'hit' }), ctx({ streak: 2 }), { text: '金币 +1', sound: 'coin' }],
    [trial({ correct: true, responseKind: 'held' }), ctx({ streak: 3, task: 'free' }), { text: '连续收集 3 枚 · 金币 +1', sound: 'coin' }],
    [trial({ correct: true, targetKind: 'barrier' }), ctx(), {}],
    [trial({ responseKind: 'miss' }), ctx({ task: 'free' }), {}],
  ])('%j in %j gives %j', (t, c, expected) => {
    expect(driveTrialFeedback(t, c)).toEqual(expected);
  });
});

it('hints at waiting for the cue', () => {
  expect(driveRefusedTapHint(true)).toBe('等路况提示出现再判断');
  expect(driveRefusedTapHint(false)).toBe('等方向提示出现后再换道');
});
