// One prescription per participant, kept in browser storage as one object
// keyed by participant id. Reads never fail; a refused write is dropped.
import type { Prescription } from './prescriptions';

export const prescriptionKey = 'cv-rhythm-prescription-v1';
export const prescriptionChangedEvent = 'cv-rhythm-prescription-changed';

type Stored = Record<string, unknown>;

function loadAll(): Stored {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(prescriptionKey) ?? '{}');
    return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? (parsed as Stored) : {};
  } catch {
    return {};
  }
}

function isPrescription(value: unknown): value is Prescription {
  return typeof value === 'object' && value !== null && Array.isArray((value as Prescription).items);
}

export function loadPrescription(participantId: string): Prescription | null {
  const all = loadAll();
  const entry = Object.hasOwn(all, participantId) ? all[participantId] : undefined;
  return isPrescription(entry) ? entry : null;
}

/** Replaces the participant's prescription and announces the change, also when storage refused it. */
export function savePrescription(prescription: Prescription): void {
  const all = loadAll();
  Object.defineProperty(all, prescription.participantId, { value: prescription, enumerable: true, writable: true, configurable: true });
  try {
    window.localStorage.setItem(prescriptionKey, JSON.stringify(all));
  } catch {
    // Listeners then read the earlier state.
  }
  window.dispatchEvent(new Event(prescriptionChangedEvent));
}
