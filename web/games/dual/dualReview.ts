// The one sentence shown after a guided stage, picked from what went wrong most. Pure.
import type { Hand } from '../../engine/keyBindings';
import { dualStageHands } from './dualRhythmConfig';

export interface DualReviewTrial {
  hand?: unknown;
  inputSource?: unknown;
  extraTap?: unknown;
  timingErrorMs?: unknown;
  guidanceStage?: unknown;
}

/** A timing error beyond this many milliseconds counts as early or late. */
const BIAS_MS = 50;

interface Bias {
  hand: Hand;
  early: boolean;
  count: number;
}

const handName = (hand: Hand) => (hand === 'left' ? '左手' : '右手');

function handWord(trials: DualReviewTrial[]): string {
  const left = trials.filter((t) => t.hand === 'left').length;
  const right = trials.filter((t) => t.hand === 'right').length;
  if (left === right) return '两只手';
  return left > right ? '左手' : '右手';
}

function topBias(taps: DualReviewTrial[]): Bias | undefined {
  let top: Bias | undefined;
  for (const hand of ['left', 'right'] as const) {
    const hits = taps.filter((t) => t.hand === hand && t.extraTap !== true);
    for (const early of [true, false]) {
      const count = hits.filter((t) => {
        const e = t.timingErrorMs;
        return typeof e === 'number' && Number.isFinite(e) && (early ? e < -BIAS_MS : e > BIAS_MS);
      }).length;
      if (count >= 2 && count >= 0.6 * hits.length && (!top || count > top.count)) top = { hand, early, count };
    }
  }
  return top;
}

export function dualStageReviewText(trials: DualReviewTrial[]): string {
  const played = trials.filter(
    (t) => t.guidanceStage === undefined || t.guidanceStage === null || dualStageHands(t.guidanceStage).includes(t.hand as Hand),
  );
  const taps = played.filter((t) => t.inputSource !== 'none');
  if (taps.length === 0) return '这轮还没拍击，下一轮跟着手掌抬起、落下试一试。';
  const notes = played.filter((t) => t.extraTap !== true);
  const misses = notes.filter((t) => t.inputSource === 'none');
  const extras = taps.filter((t) => t.extraTap === true);
  const bias = topBias(taps);
  const biasCount = bias?.count ?? 0;
  if (misses.length >= Math.max(1, 0.3 * notes.length) && misses.length >= Math.max(extras.length, biasCount)) {
    return `${handWord(misses)}有几下没跟上，下一轮先看手掌抬起，落下时跟着拍。`;
  }
  if (extras.length >= 1 && extras.length >= biasCount) return `${handWord(extras)}多拍了，下一轮只在手掌落到横线时拍。`;
  if (bias?.early) return `${handName(bias.hand)}拍得偏早，下一轮等手掌落到横线再拍。`;
  if (bias) return `${handName(bias.hand)}拍得偏晚，下一轮提前看好要拍的手。`;
  if (misses.length >= 1) return '有几下没跟上，下一轮留意手掌落到横线的时刻。';
  return '这轮跟得很好，可以再练一轮或进入下一步。';
}
