// What the player is told about each judged target, and the hints for taps
// the road does not take.
import type { DriveTask } from './driveSettings';
import { MAX_COLLISIONS, type DriveTrial } from './driveSession';
import type { DriveSoundKind } from './driveSound';

export const DRIVE_FEEDBACK_MS = 900;
export const DRIVE_SENSOR_UNAVAILABLE = '设备暂未连接，请在设置中检查左右设备。';

export interface DriveFeedback {
  /** Nothing: the text on screen stays as it is. */
  text?: string;
  sound?: DriveSoundKind;
  crash?: boolean;
}

export interface DriveFeedbackContext {
  task: DriveTask;
  rapid: boolean;
  /** The engine's collisions so far. */
  collisions: number;
  /** The coin streak including this trial. */
  streak: number;
}

export function driveTrialFeedback(
  trial: Pick<DriveTrial, 'collision' | 'correct' | 'responseKind' | 'targetKind'>,
  ctx: DriveFeedbackContext,
): DriveFeedback {
  if (trial.collision) {
    return { text: `碰到路障 · 剩余 ${Math.max(0, MAX_COLLISIONS - ctx.collisions)} 次机会`, sound: 'crash', crash: true };
  }
  if (!trial.correct && ctx.task !== 'free') {
    switch (trial.responseKind) {
      case 'early':
        return { text: '拍早了，下一次等鼓点' };
      case 'premature':
        return { text: '提前预判，本次不计有效反应' };
      case 'miss':
        return { text: '本次漏响应，准备下一组' };
      case 'late':
        if (ctx.rapid) return { text: '拍晚了，准备下一组' };
        return { text: '本次未完成，准备下一组' };
      default:
        return { text: '本次未完成，准备下一组' };
    }
  }
  if (trial.correct && trial.targetKind === 'coin') {
    return { text: ctx.streak >= 3 ? `连续收集 ${ctx.streak} 枚 · 金币 +1` : '金币 +1', sound: 'coin' };
  }
  return {};
}

/** The hint for a tap refused because no cue of that car is showing. */
export function driveRefusedTapHint(rapid: boolean): string {
  return rapid ? '等路况提示出现再判断' : '等方向提示出现后再换道';
}
