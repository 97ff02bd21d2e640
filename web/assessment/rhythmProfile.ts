// The timing profile of a scored assessment: one of five types by age band,
// with the everyday-life texts of that type at that age. Never stored.
import { median } from '../lib/numbers';
import type { RhythmTrial } from '../records/trainingTypes';
import { childLifeImpactTexts, lifeImpactTexts } from './lifeImpactTexts';
import type { RhythmType } from './rhythmType';

export type { RhythmType };
export type AgeBand = 'child' | 'teen' | 'adult' | 'senior';

export interface LifeGroup {
  title: string;
  items: string[];
}

export interface RhythmProfile {
  type: RhythmType;
  name: string;
  headline: string;
  /** The median timing error, rounded; the name is kept for stored prescriptions. */
  meanMs: number;
  sdMs: number;
  missRate: number;
  errorsMs: number[];
  band: AgeBand;
  bandLabel: string;
  life: LifeGroup[];
}

export const rhythmTypes: Readonly<Record<RhythmType, { name: string; headline: string }>> = {
  steady: { name: '稳准型', headline: '大脑对「下一拍」的预测又准又稳' },
  rush: { name: '抢拍型', headline: '总是等不及那一拍，提前出手' },
  drag: { name: '慢半拍型', headline: '习惯听到了再拍，而不是预判着拍' },
  unsteady: { name: '忽快忽慢型', headline: '时早时晚，小脑的计时还不够稳' },
  lost: { name: '跟拍困难', headline: '很多拍没跟上，节拍感还没建立' },
};

export const bandLabels: Readonly<Record<AgeBand, string>> = {
  child: '小学阶段',
  teen: '中学阶段',
  adult: '成年人',
  senior: '长者',
};

export const steadinessLimitMs: Readonly<Record<AgeBand, number>> = {
  child: 80,
  teen: 65,
  adult: 55,
  senior: 70,
};

export const lifeDomainTitles: Readonly<Record<AgeBand, readonly string[]>> = {
  child: ['专注与自控', '听指令与学习', '情绪与社交', '动作与身体'],
  teen: ['学习', '社交', '情绪', '身体'],
  adult: ['工作', '生活', '情绪', '身体'],
  senior: ['日常', '行动', '情绪', '身体'],
};

export const WARM_UP_BEATS = 4;
export const MISS_LIMIT = 0.25;
export const RUSH_LIMIT_MS = -90;
export const DRAG_LIMIT_MS = 45;
const MAX_AGE = 130;

/** Whole years between a YYYY-MM-DD birth date (local midnight) and the assessment, or undefined. */
export function ageAtAssessment(birthDate: unknown, startedAt: unknown): number | undefined {
  if (typeof birthDate !== 'string') return undefined;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(birthDate);
  if (!match) return undefined;
  const [year, month, day] = match.slice(1).map(Number);
  const birth = new Date(2000, month - 1, day);
  birth.setFullYear(year);
  // A day that rolls over (02-30) is not a date.
  if (birth.getFullYear() !== year || birth.getMonth() !== month - 1 || birth.getDate() !== day) return undefined;
  if (typeof startedAt !== 'string') return undefined;
  const at = new Date(startedAt);
  if (Number.isNaN(at.getTime())) return undefined;
  let age = at.getFullYear() - year;
  const atMonth = at.getMonth() + 1;
  if (atMonth < month || (atMonth === month && at.getDate() < day)) age -= 1;
  return age >= 0 && age < MAX_AGE ? age : undefined;
}

export function ageBand(age: number | undefined): AgeBand {
  if (age === undefined || !Number.isFinite(age)) return 'adult';
  if (age < 12) return 'child';
  if (age < 18) return 'teen';
  if (age < 60) return 'adult';
  return 'senior';
}

export function lifeImpactItems(type: RhythmType, band: AgeBand): LifeGroup[] {
  const lists = band === 'child' ? childLifeImpactTexts[type] : lifeImpactTexts[type][band];
  return lifeDomainTitles[band].map((title, i) => ({ title, items: [...lists[i]] }));
}

// Halves toward positive infinity, and never a negative zero.
const roundWhole = (value: number): number => Math.round(value) + 0;

function sampleSd(values: number[]): number {
  if (values.length < 2) return 0;
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  const squares = values.reduce((sum, v) => sum + (v - mean) ** 2, 0);
  return Math.sqrt(squares / (values.length - 1));
}

export function classifyRhythmProfile(
  trials: readonly RhythmTrial[], targetCount: number, age?: number,
): RhythmProfile {
  const band = ageBand(age);
  const warmUp = new Set(
    [...new Set(trials.map((t) => t.expectedAtMs))].sort((a, b) => a - b).slice(0, WARM_UP_BEATS),
  );
  const countable = Math.max(1, targetCount - warmUp.size);
  const errorsMs = trials
    .filter((t) => !warmUp.has(t.expectedAtMs) && t.inputSource !== 'none' && t.extraTap !== true)
    .map((t) => t.timingErrorMs)
    .filter((e) => typeof e === 'number' && Number.isFinite(e));
  const mid = median(errorsMs);
  const sd = sampleSd(errorsMs);
  const missFraction = targetCount === 0 ? 1 : Math.max(0, 1 - errorsMs.length / countable);

  let type: RhythmType;
  if (missFraction > MISS_LIMIT) type = 'lost';
  else if (sd > steadinessLimitMs[band]) type = 'unsteady';
  else if (mid < RUSH_LIMIT_MS) type = 'rush';
  else if (mid > DRAG_LIMIT_MS) type = 'drag';
  else type = 'steady';

  return {
    type,
    ...rhythmTypes[type],
    meanMs: roundWhole(mid),
    sdMs: roundWhole(sd),
    missRate: roundWhole(missFraction * 100),
    errorsMs,
    band,
    bandLabel: bandLabels[band],
    life: lifeImpactItems(type, band),
  };
}
