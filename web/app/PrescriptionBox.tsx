import type { SessionRecord } from '../records/trainingTypes';
import { prescriptionDoneToday, type Prescription, type PrescriptionItem } from './prescriptions';
import { taskTitle } from './taskCatalog';
import './PrescriptionBox.css';

export interface PrescriptionBoxProps {
  prescription: Prescription;
  /** The participant's sessions of the rhythm games. */
  sessions: SessionRecord[];
  openPrescribed: (item: PrescriptionItem) => void;
  startAssessment: () => void;
}

/** Today's plan on the home page: one button per prescribed game, then the retest. */
export default function PrescriptionBox({ prescription, sessions, openPrescribed, startAssessment }: PrescriptionBoxProps) {
  const done = prescriptionDoneToday(prescription, sessions);
  const doneCount = done.filter(Boolean).length;
  const allDone = done.length > 0 && doneCount === done.length;
  return (
    <section className="rp-rx" aria-label="今日处方">
      <h3>
        今日处方 <span className="rp-rx-count">{`${doneCount}/${prescription.items.length}`}</span>
      </h3>
      <div className="rp-rx-items">
        {prescription.items.map((item, i) => (
          <button key={i} type="button" className={done[i] ? 'rp-rx-item done' : 'rp-rx-item'} onClick={() => openPrescribed(item)}>
            <span className="rp-rx-mark">{done[i] ? '✓' : i + 1}</span>
            {taskTitle(item.task)}
          </button>
        ))}
        <button type="button" className={allDone ? 'rp-rx-retest ready' : 'rp-rx-retest'} onClick={startAssessment}>
          复测
        </button>
      </div>
    </section>
  );
}
