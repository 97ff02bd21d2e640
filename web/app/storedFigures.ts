import { APP_VERSION } from '../lib/config';
import { roundFigures, type RoundFigures } from './roundFigures';
import type { SessionRecord } from '../records/trainingTypes';
import type { RecordDigests } from '../records/trainingDataStore';

/**
 * Stored figures are those of the build that worked them out: a build that
 * works any figure out differently reads none of them and stores them anew.
 */
export const FIGURES_VERSION = `${APP_VERSION}/figures-1`;

// JSON has no NaN or infinities; a figure may be one (a round without beats).
const storedNumber = (n: number): number | string => (Number.isFinite(n) ? n : String(n));

function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return value;
  if (value === 'NaN' || value === 'Infinity' || value === '-Infinity') return Number(value);
  return undefined;
}

/** A record's figures as they are stored beside the log. */
export function storedFiguresOf(record: SessionRecord): Record<string, unknown> {
  const { trend, hero, ...rest } = roundFigures(record);
  return { ...rest, ...(trend === undefined ? {} : { trend: storedNumber(trend) }), hero: storedNumber(hero) };
}

/** The digests the training store keeps beside each log. */
export const figureDigests: RecordDigests = { version: FIGURES_VERSION, of: storedFiguresOf };

const isString = (v: unknown): v is string => typeof v === 'string';
const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';

function readFigures(value: unknown): RoundFigures | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const v = value as Record<string, unknown>;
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
  };
}

/** The stored figures read back; undefined when any of them is not what this build stores. */
export function figuresFromStored(stored: readonly unknown[]): RoundFigures[] | undefined {
  const figures: RoundFigures[] = [];
  for (const value of stored) {
    const read = readFigures(value);
    if (!read) return undefined;
    figures.push(read);
  }
  return figures;
}
