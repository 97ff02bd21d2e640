import { useEffect, useState } from 'react';
import { loadPrescription, prescriptionChangedEvent } from './prescriptionStore';
import type { Prescription } from './prescriptions';

const read = (id: string) => ({ id, prescription: loadPrescription(id) });

/** The participant's stored prescription, read again on a new participant and on every announced change. */
export function usePrescription(participantId: string): Prescription | null {
  const [state, setState] = useState(() => read(participantId));
  useEffect(() => {
    const reload = () => setState(read(participantId));
    window.addEventListener(prescriptionChangedEvent, reload);
    return () => window.removeEventListener(prescriptionChangedEvent, reload);
  }, [participantId]);
  if (state.id !== participantId) {
    const next = read(participantId);
    setState(next);
    return next.prescription;
  }
  return state.prescription;
}
