// Texts of the report page and its PDF: times, rates, tiles, per-beat rows
// and the file name.
import { fileNamePart } from '../host/fileName';
import type { RhythmTrial } from '../records/trainingTypes';
import type { AssessmentScore } from './assessmentScoring';

export const UNNAMED = '未命名学员';
export const NO_TIME = '时间未记录';
export const DASH = '—';
const MS_UNIT = ' 毫秒';

const reportTimeFormat = new Intl.DateTimeFormat('zh-CN', {
  timeZone: 'Asia/Shanghai',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});

/** The assessment time in UTC+8 whatever the computer's zone: 2027/03/04 09:05. */
export function formatReportTime(startedAt: unknown): string {
  if (typeof startedAt !== 'string') return NO_TIME;
  const date = new Date(startedAt);
  if (Number.isNaN(date.getTime())) return NO_TIME;
  const part: Record<string, string> = {};
  for (const { type, value } of reportTimeFormat.formatToParts(date)) part[type] = value;
  return `${part.year}/${part.month}/${part.day} ${part.hour}:${part.minute}`;
}

export function displayName(name: unknown): string {
  return typeof name === 'string' && name !== '' ? name : UNNAMED;
}

export function formatPercent(rate: number | null | undefined): string {
  return typeof rate === 'number' && Number.isFinite(rate) ? `${rate}%` : DASH;
}

/** Milliseconds from the start as seconds with three decimals. */
export function formatSeconds(ms: unknown): string {
  return typeof ms === 'number' && Number.isFinite(ms) ? `${(ms / 1000).toFixed(3)} 秒` : DASH;
}

export const isMiss = (trial: RhythmTrial): boolean => trial.inputSource === 'none';
export const isExtra = (trial: RhythmTrial): boolean => trial.extraTap === true;

/** Trials that are neither misses nor extra taps, the first four targets included. */
export function answeredCount(score: AssessmentScore): number {
  return score.trials.filter((t) => !isMiss(t) && !isExtra(t)).length;
}

export interface TileText {
  value: string;
  unit: string;
}

/** The median error as "正好", "早 23" or "晚 12"; the unit is empty for "正好". */
export function medianText(medianMs: number): TileText {
  if (medianMs === 0) return { value: '正好', unit: '' };
  return { value: `${medianMs < 0 ? '早' : '晚'} ${Math.abs(medianMs)}`, unit: MS_UNIT };
}

export function medianTile(medianMs: number, answered: number): TileText {
  return answered > 0 ? medianText(medianMs) : { value: DASH, unit: '' };
}

export function spreadTile(sdMs: number, answered: number): TileText {
  return answered >= 2 ? { value: `±${sdMs}`, unit: MS_UNIT } : { value: DASH, unit: '' };
}

export function targetLine(score: AssessmentScore): string {
  return score.completed ? `${score.targetCount} 个目标拍` : `已结算 ${score.targetCount} 个目标拍`;
}

export function countLine(score: AssessmentScore): string {
  return `${targetLine(score)} · 匹配 ${score.matchedCount} 拍 · 漏拍 ${score.missedCount} 次 · 多拍 ${score.extraCount} 次`;
}

/** Row head: the 1-based position of the trial's target in the stored target list. */
export function beatLabel(trial: RhythmTrial, expectedAtMs: unknown): string {
  const list = Array.isArray(expectedAtMs) ? expectedAtMs : [];
  const index = list.findIndex((t) => typeof t === 'number' && Math.abs(t - trial.expectedAtMs) <= 0.001);
  if (index < 0) return '额外动作';
  return `第 ${index + 1} 拍${isExtra(trial) ? ' · 多拍' : ''}`;
}

export function trialResultLabel(trial: RhythmTrial): string {
  if (isExtra(trial)) return '多拍';
  if (isMiss(trial)) return '漏拍';
  return trial.correct ? '接近鼓点' : '离鼓点较远';
}

export function trialTimingText(trial: RhythmTrial): string {
  if (isExtra(trial) || isMiss(trial)) return DASH;
  const error = trial.timingErrorMs;
  if (typeof error !== 'number' || !Number.isFinite(error)) return '时间需检查';
  if (error === 0) return '准点';
  const size = Math.abs(error);
  return `${error < 0 ? '早了' : '晚了'} ${size.toFixed(size < 1 ? 2 : 1)}${MS_UNIT}`;
}

/** Whether the row's timing text gets a direction colour. */
export function hasTimedTap(trial: RhythmTrial): boolean {
  return !isExtra(trial) && !isMiss(trial) && Number.isFinite(trial.timingErrorMs);
}


/** 节拍评估报告-{name}-{time}.pdf with the name made safe and the time free of separators. */
export function reportFileName(name: unknown, startedAt: unknown): string {
  const safe = fileNamePart(displayName(name));
  const time = formatReportTime(startedAt).replace(/[/ :]/g, '-');
  return `节拍评估报告-${safe}-${time}.pdf`;
}

/** Header line under the name: "{age} 岁 · {time}", or only the time without an age. */
export function ageAndTime(age: number | undefined, startedAt: unknown): string {
  const time = formatReportTime(startedAt);
  return age === undefined ? time : `${age} 岁 · ${time}`;
}
