// Turns one participant's local session records into a record package.
import type { Participant, SessionMetrics, SessionRecord } from '../records/trainingTypes';
import { normalizeMainlandPhone } from './mainlandPhone';
import { metricsFromScore } from './metricLabels';
import { fail } from './packageFields';
import { createRecordPackage, type SourceProduct, type TrainingRecordPackage } from './recordPackage';

export const NO_PHONE_TEXT = '该学员还没有手机号，请先在「账号与数据」补手机号';

export interface RhythmPackageRequest {
  participant: Participant;
  /** Phone of the account the participant belongs to. */
  phone: string;
  sessions: SessionRecord[];
  product: SourceProduct;
  appVersion: string;
  taskName: (taskId: string) => string | undefined;
  score: (session: SessionRecord) => SessionMetrics;
}

function birthYearOf(birthDate: unknown): number | null {
  if (typeof birthDate !== 'string') return null;
  return Number(birthDate.slice(0, 4)) || null;
}

function sexOf(gender: unknown): 'male' | 'female' | null {
  return gender === 'female' || gender === 'male' ? gender : null;
}

/** Sessions of this participant that belong in its package, in the given order. */
function packagedSessions(participant: Participant, sessions: SessionRecord[], product: SourceProduct): SessionRecord[] {
  return sessions.filter(
    (s) =>
      Boolean(s.id) &&
      s.participantId === participant.id &&
      s.recordKind !== 'quickExperience' &&
      typeof s.task === 'string' &&
      s.task.startsWith(product),
  );
}

export function buildRhythmPackage(request: RhythmPackageRequest): TrainingRecordPackage {
  const { participant, product, taskName, score } = request;
  const phone = normalizeMainlandPhone(request.phone);
  if (phone === null) fail(NO_PHONE_TEXT);
  // Only what describes the round goes out: no trials, tempo, level or device data.
  const records = packagedSessions(participant, request.sessions, product).map((s) => ({
    localId: s.id,
    startedAt: s.startedAt,
    endedAt: s.endedAt ?? null,
    dataSource: 'measured',
    task: { id: s.task, name: taskName(s.task) },
    conditions: {
      mode: s.mode ?? null,
      durationSeconds: s.durationSeconds ?? null,
      protocolVersion: s.protocolVersion ?? null,
    },
    metrics: metricsFromScore(score(s)),
    notes: null,
  }));
  return createRecordPackage({
    sourceProduct: product,
    sourceVersion: request.appVersion,
    person: { phone, name: participant.name, birthYear: birthYearOf(participant.birthDate), sex: sexOf(participant.gender) },
    participant: { localId: participant.id, displayName: participant.name },
    records,
  });
}
