import { historyFigures, type AssessmentReading, type BeatTaps, type HistoryFigures } from './historyFigures';
import type { SessionRecord } from '../records/trainingTypes';
import type { RecordDigests } from '../records/trainingDataStore';
import type { Each } from '../lib/idleSlices';

/**
 * Names how the stored figures are worked out. A build that works any figure
 * out differently names a new version, so it reads none of those stored
 * before it and stores them anew; an update that changes none keeps them, and
 * its first records view need not read the whole history again.
 */
export const FIGURES_VERSION = 'figures-3';

// JSON has no NaN or infinities; a figure may be one (a round without beats).
export const storedNumber = (n: number): number | string => (Number.isFinite(n) ? n : String(n));

/** A number as `storedNumber` keeps it; undefined for anything else. */
export function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return value;
  if (value === 'NaN' || value === 'Infinity' || value === '-Infinity') return Number(value);
  return undefined;
}

/** A record's figures as they are stored beside the log. */
export function storedFiguresOf(record: SessionRecord): Record<string, unknown> {
  return storedFromFigures(historyFigures(record));
}

/** Figures as they are stored. */
export function storedFromFigures(figures: HistoryFigures): Record<string, unknown> {
  const { trend, hero, beat, ...rest } = figures;
  return {
    ...rest,
    ...(trend === undefined ? {} : { trend: storedNumber(trend) }),
    hero: storedNumber(hero),
    ...(beat === undefined ? {} : { beat: { ...beat, errors: beat.errors.map(storedNumber) } }),
  };
}

/** The digests the training store keeps beside each log. */
export const figureDigests: RecordDigests = { version: FIGURES_VERSION, of: storedFiguresOf };

const isString = (v: unknown): v is string => typeof v === 'string';
const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';
const isNumber = (v: unknown): v is number => typeof v === 'number';
const asObject = (value: unknown): Record<string, unknown> | undefined =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;

function readBeat(value: unknown): BeatTaps | undefined {
  const v = asObject(value);
  if (!v || !isNumber(v.trials) || !isNumber(v.correct) || !Array.isArray(v.errors)) return undefined;
  const errors = v.errors.map(readNumber);
  return errors.every(isNumber) ? { trials: v.trials, correct: v.correct, errors } : undefined;
}

function readReading(value: unknown): AssessmentReading | undefined {
  const v = asObject(value);
  if (!v || !isBoolean(v.completed) || !isBoolean(v.validTiming) || !(v.hitRate === null || isNumber(v.hitRate))) return undefined;
  return { completed: v.completed, validTiming: v.validTiming, hitRate: v.hitRate };
}

/** Stored figures read back; undefined when they are not what this build stores. */
export function readFigures(value: unknown): HistoryFigures | undefined {
  const v = asObject(value);
  if (!v) return undefined;
  const hero = readNumber(v.hero);
  const trend = v.trend === undefined ? undefined : readNumber(v.trend);
  if (
    !isString(v.id) || !isString(v.participantId) || !isString(v.task) || !isString(v.startedAt) ||
    (v.key !== undefined && !isString(v.key)) || !isBoolean(v.endedEarly) || hero === undefined ||
    (v.trend !== undefined && trend === undefined) || !isBoolean(v.assessment) || !isBoolean(v.threeStars) ||
    typeof v.taps !== 'number' || !isBoolean(v.level10)
  ) {
    return undefined;
  }
  const beat = v.beat === undefined ? undefined : readBeat(v.beat);
  const reading = v.reading === undefined ? undefined : readReading(v.reading);
  if (
    !isNumber(v.seconds) || !isString(v.title) || !isString(v.pace) || !(v.score === null || isNumber(v.score)) ||
    (v.beat !== undefined && !beat) || (v.reading !== undefined && !reading)
  ) {
    return undefined;
  }
  return {
    id: v.id,
    participantId: v.participantId,
    task: v.task,
    startedAt: v.startedAt,
    ...(v.key === undefined ? {} : { key: v.key }),
    endedEarly: v.endedEarly,
    ...(trend === undefined ? {} : { trend }),
    hero,
    assessment: v.assessment,
    threeStars: v.threeStars,
    taps: v.taps,
    level10: v.level10,
    seconds: v.seconds,
    title: v.title,
    pace: v.pace,
    score: v.score,
    ...(beat === undefined ? {} : { beat }),
    ...(reading === undefined ? {} : { reading }),
  };
}

/** Hands each stored figure to `take` in order; false, stopping there, when one is not what this build stores. */
export async function takeStoredFigures(stored: readonly unknown[], take: (figures: HistoryFigures) => void, each: Each): Promise<boolean> {
  let whole = true;
  await each(stored.length, (i) => {
    const figures = whole ? readFigures(stored[i]) : undefined;
    if (figures) take(figures);
    else whole = false;
  });
  return whole;
}

/** The stored figures read back; undefined when any of them is not what this build stores. */
export function figuresFromStored(stored: readonly unknown[]): HistoryFigures[] | undefined {
  const figures: HistoryFigures[] = [];
  for (const value of stored) {
    const read = readFigures(value);
    if (!read) return undefined;
    figures.push(read);
  }
  return figures;
}
