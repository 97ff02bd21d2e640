// Small valid inputs for the record-package and upload tests.
import type { Account } from '../../accounts/authTypes';
import type { Participant, SessionRecord } from '../../records/trainingTypes';

export function recordContent(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    localId: 's-1',
    startedAt: '2024-05-01T08:00:00.000Z',
    endedAt: '2024-05-01T08:01:00.000Z',
    dataSource: 'measured',
    task: { id: 'rhythmFruit', name: '节奏训练 · 切水果' },
    conditions: { mode: 'practice', durationSeconds: 60, protocolVersion: 'rhythm-fruit-v1' },
    metrics: [{ key: 'accuracy', label: '正确率', value: 90, unit: '%' }],
    notes: null,
    ...overrides,
  };
}

/** Package content as createRecordPackage takes it (no schema, version or stamp). */
export function packageContent(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    sourceProduct: 'rhythm',
    sourceVersion: '0.159.0',
    person: { phone: '13800138000', name: '小明', birthYear: 2015, sex: 'male' },
    participant: { localId: 'p-1', displayName: '小明' },
    records: [recordContent()],
    ...overrides,
  };
}

/** A whole candidate package as validateRecordPackage takes it. */
export function fullPackage(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return { schema: 'corvina.training-records', version: 2, exportedAt: '2024-05-01T08:02:00.000Z', ...packageContent(overrides) };
}

export function participant(overrides: Partial<Participant> = {}): Participant {
  return {
    id: 'p-1',
    accountId: 'a-student',
    name: '小明',
    birthDate: '2015-03-04',
    gender: 'male',
    notes: '',
    archived: false,
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt: '2024-01-01T00:00:00.000Z',
    ...overrides,
  };
}

export function session(id: string, overrides: Partial<SessionRecord> = {}): SessionRecord {
  return {
    id,
    participantId: 'p-1',
    task: 'rhythmFruit',
    protocolVersion: 'rhythm-fruit-v1',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt: '2024-05-01T08:00:00.000Z',
    endedAt: '2024-05-01T08:01:00.000Z',
    durationSeconds: 60,
    trials: [
      { id: 't1', expectedAtMs: 1000, tapAtMs: 1010, timingErrorMs: 10, correct: true, reactionTimeMs: 10, answeredAt: '2024-05-01T08:00:01.010Z', inputSource: 'keyboard' },
    ],
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
    ...overrides,
  };
}

export function account(id: string, role: Account['role'], phone?: string): Account {
  return { id, role, phone, name: id, createdAt: '2024-01-01T00:00:00.000Z' };
}
