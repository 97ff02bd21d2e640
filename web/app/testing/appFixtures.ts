// Stored accounts, participants and records for the root's tests.
import type { Account, AuthState } from '../../accounts/authTypes';
import type { Participant, SessionRecord, TrainingData } from '../../records/trainingTypes';
import { emptyTrainingData } from '../../records/trainingTypes';

export const teacher: Account = { id: 't', name: '王老师', role: 'staff', phone: '13800000001', createdAt: '2026-01-01T00:00:00.000Z' };
export const student: Account = { id: 's', name: '小明', role: 'student', phone: '13800000002', createdAt: '2026-01-02T00:00:00.000Z' };

export function authCache(state: AuthState): Record<string, string> {
  return { 'corvina-auth-v1': JSON.stringify(state), 'cv-rhythm-agreement': '1' };
}

export function participant(id: string, name: string, accountId: string, extra: Partial<Participant> = {}): Participant {
  return {
    id,
    accountId,
    name,
    gender: 'female',
    notes: '',
    archived: false,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...extra,
  };
}

/** The browser-storage entry holding an account's training data. */
export function dataKey(accountId: string): string {
  return `velora-data-v1:${accountId}`;
}

export function dataCache(accountId: string, participants: Participant[], sessions: SessionRecord[] = []): Record<string, string> {
  const data: TrainingData = { ...emptyTrainingData(), participants, sessions };
  return { [dataKey(accountId)]: JSON.stringify(data) };
}

export function storedData(storage: Storage, accountId: string): TrainingData {
  return JSON.parse(storage.getItem(dataKey(accountId)) ?? 'null') as TrainingData;
}
