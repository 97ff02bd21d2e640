import { percent, roundedMedian } from '../../lib/numbers';
import type { CueSummary } from '../../records/trainingTypes';
import { colorAlternatesRules, colorGoalCount, colorTaskOf, type ColorSettings, type ColorTask } from './colorModel';

/** A judged colour cue as records store it (the fields read here). */
export interface ColorTrialFields {
  correct: boolean;
  shouldRespond?: boolean;
  responded?: boolean;
  timingTask?: string;
  trainingTask?: string;
  colorMode?: string;
  premature?: boolean;
  reactionTimeMs?: number;
  timingErrorMs?: number;
  inputSource?: string;
  extraTap?: boolean;
  expectedHand?: string;
  ruleSegment?: number;
  beatIndex?: number;
}

/** The colour round's figures: the cue summary records store. */
export type ColorSummary = CueSummary;

export interface ColorGoal {
  label: string;
  current: number;
  target: number;
  reached: boolean;
}

function isReactionTrial(t: ColorTrialFields): boolean {
  return t.timingTask === undefined ? t.colorMode === 'react' : t.timingTask === 'reaction';
}

function answered(t: ColorTrialFields): boolean {
  return t.responded ?? (t.inputSource !== undefined && t.inputSource !== 'none');
}

export function longestRun<T>(items: T[], ok: (item: T) => boolean): number {
  let best = 0;
  let run = 0;
  for (const item of items) {
    run = ok(item) ? run + 1 : 0;
    best = Math.max(best, run);
  }
  return best;
}

export function colorGoal(settings: ColorSettings, trials: ColorTrialFields[]): ColorGoal {
  const task = colorTaskOf(settings);
  if (task !== 'sync' && settings.level === 10) {
    const segments = new Map<number, ColorTrialFields[]>();
    for (const t of trials) {
      const segment = t.ruleSegment ?? Math.floor((t.beatIndex ?? 0) / 16);
      segments.set(segment, [...(segments.get(segment) ?? []), t]);
    }
    const counted = [...segments.values()].filter(
      (list) => list.length >= 16 && percent(list.filter((t) => t.correct).length, list.length) >= 80,
    ).length;
    return {
      label: `完成 3 段${colorAlternatesRules(settings) ? '规则挑战' : '训练'}，每段正确率达到 80%`,
      current: Math.min(3, counted),
      target: 3,
      reached: counted >= 3,
    };
  }
  const target = colorGoalCount(settings);
  const progress = trials.filter((t) => t.shouldRespond && t.correct && !t.premature).length;
  return {
    label: task === 'reaction' ? `完成 ${target} 次有效目标反应` : `完成 ${target} 次正确跟拍`,
    current: Math.min(progress, target),
    target,
    reached: progress >= target,
  };
}

export function colorSummary(trials: ColorTrialFields[], settings?: ColorSettings): ColorSummary {
  const go = trials.filter((t) => t.shouldRespond);
  const stop = trials.filter((t) => !t.shouldRespond);
  const correctOf = (list: ColorTrialFields[]) => list.filter((t) => t.correct).length;
  const validReactions = go.filter((t) => isReactionTrial(t) && t.correct && !t.premature && (t.reactionTimeMs ?? 0) > 0);
  const timed = go.filter((t) => !isReactionTrial(t) && answered(t) && !t.extraTap);
  const left = go.filter((t) => t.expectedHand === 'left');
  const right = go.filter((t) => t.expectedHand === 'right');
  const goAccuracy = percent(correctOf(go), go.length);
  const stopAccuracy = percent(correctOf(stop), stop.length);

  const legacy = trials.length > 0 && trials.every((t) => t.trainingTask === undefined);
  const task: ColorTask | string | undefined = settings ? colorTaskOf(settings) : trials[0]?.trainingTask;
  const enoughCues = legacy
    ? go.length >= 2 && stop.length >= 2
    : task === 'sync'
      ? go.length >= 12
      : go.length >= 6 && stop.length >= 6;
  const passed =
    enoughCues &&
    (legacy || task !== 'reaction' || validReactions.length >= 6) &&
    goAccuracy >= 80 &&
    (task === 'sync' || stopAccuracy >= 80) &&
    (!settings || legacy || colorGoal(settings, trials).reached);

  return {
    completed: trials.length,
    correct: correctOf(trials),
    accuracy: percent(correctOf(trials), trials.length),
    goCount: go.length,
    stopCount: stop.length,
    goAccuracy,
    stopAccuracy,
    omissions: go.filter((t) => !answered(t)).length,
    falseAlarms: stop.filter(answered).length,
    bestStreak: longestRun(trials, (t) => t.correct),
    reactionMs: roundedMedian(validReactions.map((t) => t.reactionTimeMs ?? 0)),
    timingMs: roundedMedian(timed.map((t) => Math.abs(t.timingErrorMs ?? 0))),
    reactionCount: validReactions.length,
    timingCount: timed.length,
    prematureCount: trials.filter((t) => t.premature).length,
    validReactionCount: validReactions.length,
    leftAccuracy: percent(correctOf(left), left.length),
    rightAccuracy: percent(correctOf(right), right.length),
    leftCount: left.length,
    rightCount: right.length,
    passed,
  };
}
