// Training prescriptions: three beat games with tempo, judging level and
// duration, built from an assessment's rhythm profile and moved on by the
// free rounds that are played with exactly an item's settings.
import { clamp } from '../lib/numbers';
import { percentCorrect } from '../records/sessionScoring';
import type { SessionRecord } from '../records/trainingTypes';
import { isAssessmentRecord } from '../records/assessmentRecords';
import { localDayStart } from './calendar';
import { levelOf } from './levels';

export type ProfileType = 'steady' | 'rush' | 'drag' | 'unsteady' | 'lost';
export type ProfileBand = 'child' | 'teen' | 'adult' | 'senior';

/** What a prescription reads of a rhythm profile. */
export interface PrescriptionProfile {
  type: ProfileType;
  band: ProfileBand;
  /** The median timing error, rounded. */
  meanMs: number;
  sdMs: number;
  /** Percent of countable targets missed. */
  missRate: number;
  errorsMs: readonly number[];
}

export interface PrescriptionItem {
  task: string;
  bpm: number;
  level: number;
  seconds: number;
  why: string;
  adjustedAt?: string;
  lastAccuracy?: number;
}

export interface PrescriptionBasis {
  medianMs: number;
  sdMs: number;
  missRate: number;
  band: ProfileBand;
  predicted: number;
}

export interface Prescription {
  participantId: string;
  type: ProfileType;
  createdAt: string;
  items: PrescriptionItem[];
  basis?: PrescriptionBasis;
}

export const levelWindowMs: Readonly<Record<1 | 2 | 3, number>> = { 1: 150, 2: 110, 3: 80 };
export const slowestBpm = 48;
export const fastestBpm = 120;
const tempoStep = 6;

export const bandBaseBpm: Readonly<Record<ProfileBand, number>> = { child: 66, teen: 66, adult: 66, senior: 60 };

export const prescriptionPlans: Readonly<Record<ProfileType, ReadonlyArray<{ task: string; why: string }>>> = {
  rush: [
    { task: 'rhythm', why: '纯听鼓声，练「等到点再拍」' },
    { task: 'rhythmDrum', why: '光环收拢到鼓面才拍，用画面压住抢拍' },
    { task: 'rhythmCannon', why: '看准落点再出手' },
  ],
  drag: [
    { task: 'rhythmFruit', why: '水果飞来提前准备，练预判出手' },
    { task: 'rhythmBasketball', why: '算好时机提前出手' },
    { task: 'rhythm', why: '只靠听觉，练脑子里先数到下一拍' },
  ],
  unsteady: [
    { task: 'rhythm', why: '同一速度反复稳拍，先求不乱' },
    { task: 'rhythmDrum', why: '固定节律重复，巩固内部节拍' },
    { task: 'rhythmCannon', why: '看听结合，稳住每一拍' },
  ],
  lost: [
    { task: 'rhythmFruit', why: '有画面引导，先跟上' },
    { task: 'rhythm', why: '最慢速建立节拍感' },
    { task: 'rhythmDrum', why: '一拍一下慢慢来' },
  ],
  steady: [
    { task: 'rhythmSoccer', why: '提速后保持稳准' },
    { task: 'rhythmPaintball', why: '更快的视听整合' },
    { task: 'rhythmBasketball', why: '快节奏下的预判' },
  ],
};

/** Accuracy in percent expected at a judging window: share of errors inside it, less the misses. */
export function predictedAccuracy(errorsMs: readonly number[], missRate: number, windowMs: number): number {
  if (errorsMs.length === 0) return 0;
  const inside = errorsMs.filter((e) => Math.abs(e) <= windowMs).length / errorsMs.length;
  return Math.round(inside * (1 - missRate / 100) * 100);
}

function baseTempo(type: ProfileType, band: ProfileBand): number {
  const base = bandBaseBpm[band];
  if (type === 'lost') return slowestBpm;
  if (type === 'unsteady') return Math.max(54, base - tempoStep);
  if (type === 'steady') return base + tempoStep;
  return base;
}

export function buildPrescription(participantId: string, profile: PrescriptionProfile, now: Date = new Date()): Prescription {
  const predictedAt = (level: 1 | 2 | 3) => predictedAccuracy(profile.errorsMs, profile.missRate, levelWindowMs[level]);
  const level = ([3, 2, 1] as const).find((l) => predictedAt(l) >= 70) ?? 1;
  const predicted = predictedAt(level);
  const bpm = Math.max(slowestBpm, baseTempo(profile.type, profile.band) - (predicted < 50 ? tempoStep : 0));
  const seconds = profile.type === 'lost' ? 30 : profile.band === 'senior' || profile.band === 'child' ? 45 : 60;
  return {
    participantId,
    type: profile.type,
    createdAt: now.toISOString(),
    items: prescriptionPlans[profile.type].map(({ task, why }) => ({ task, bpm, level, seconds, why })),
    basis: {
      medianMs: Math.round(profile.meanMs),
      sdMs: profile.sdMs,
      missRate: profile.missRate,
      band: profile.band,
      predicted,
    },
  };
}

const timeOf = (iso: unknown): number => (typeof iso === 'string' ? new Date(iso).getTime() : NaN);

function adjusted(item: PrescriptionItem, accuracy: number, now: Date): PrescriptionItem {
  let { bpm, level } = item;
  if (accuracy >= 85) {
    if (level >= 3) bpm = Math.min(fastestBpm, bpm + tempoStep);
    else level += 1;
  } else if (accuracy < 70) {
    if (level <= 1) bpm = Math.max(slowestBpm, bpm - tempoStep);
    else level -= 1;
  }
  return { ...item, bpm, level, adjustedAt: now.toISOString(), lastAccuracy: Math.round(accuracy) };
}

/** The prescription after a saved round, or null when the round does not count for it. */
export function updatePrescriptionProgress(
  prescription: Prescription,
  session: SessionRecord,
  now: Date = new Date(),
): Prescription | null {
  // An assessment measures; it never trains an item.
  if (session.participantId !== prescription.participantId || levelOf(session) !== undefined || isAssessmentRecord(session)) return null;
  // A round without a readable start cannot be shown to follow the prescription.
  if (!(timeOf(session.startedAt) >= timeOf(prescription.createdAt))) return null;
  const trials = Array.isArray(session.trials) ? session.trials : [];
  const level = session.startLevel ?? 2;
  const index = prescription.items.findIndex((i) => i.task === session.task && i.bpm === session.bpm && i.level === level);
  if (index < 0 || trials.length === 0) return null;
  const accuracy = percentCorrect(trials);
  return { ...prescription, items: prescription.items.map((item, i) => (i === index ? adjusted(item, accuracy, now) : item)) };
}

/** Since when (ms) a round counts as done for the prescription: today's midnight, or its making if later. */
export function prescriptionCutOff(prescription: Prescription, now: Date = new Date()): number {
  const midnight = (localDayStart(now) as Date).getTime();
  const created = timeOf(prescription.createdAt);
  return Number.isNaN(created) ? midnight : Math.max(midnight, created);
}

/** Per item: whether a training round of its game (never an assessment) started today, after the prescription was made. */
export function prescriptionDoneToday(
  prescription: Prescription,
  sessions: ReadonlyArray<Pick<SessionRecord, 'task' | 'startedAt'> & { protocolVersion?: unknown }>,
  now: Date = new Date(),
): boolean[] {
  const cutOff = prescriptionCutOff(prescription, now);
  return prescription.items.map((item) => sessions.some((s) => s.task === item.task && !isAssessmentRecord(s) && timeOf(s.startedAt) >= cutOff));
}

function basisText(basis: PrescriptionBasis | undefined): string {
  const median = basis?.medianMs;
  if (typeof median !== 'number' || median === 0) return '';
  return median < 0 ? `评估多数提前 ${Math.abs(median)} 毫秒 · ` : `评估多数晚 ${median} 毫秒 · `;
}

export function prescriptionHint(prescription: Prescription, item: PrescriptionItem): string {
  const level = clamp(Math.round(item.level), 1, 3) as 1 | 2 | 3;
  const last = typeof item.lastAccuracy === 'number' ? ` · 上次 ${item.lastAccuracy}%` : '';
  return `训练处方：${item.why} · ${basisText(prescription.basis)}判定 ±${levelWindowMs[level]} 毫秒 · ${item.bpm} BPM${last}`;
}
