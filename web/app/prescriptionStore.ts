// One prescription per participant, kept in browser storage as one object
// keyed by participant id. Reads never fail; a refused write is dropped.
import type { Prescription, PrescriptionItem } from './prescriptions';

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

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

function isItem(value: unknown): value is PrescriptionItem {
  if (typeof value !== 'object' || value === null) return false;
  const item = value as Record<string, unknown>;
  return typeof item.task === 'string' && isNumber(item.bpm) && isNumber(item.level) && isNumber(item.seconds) && typeof item.why === 'string';
}

/** The participant's prescription with its damaged items left out; null when no item is left. */
export function loadPrescription(participantId: string): Prescription | null {
  const all = loadAll();
  const entry = Object.hasOwn(all, participantId) ? all[participantId] : undefined;
  if (typeof entry !== 'object' || entry === null || !Array.isArray((entry as Prescription).items)) return null;
  const prescription = entry as Prescription;
  const items = prescription.items.filter(isItem);
  return items.length > 0 ? { ...prescription, items } : null;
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
