// A stand-in assessment runner: shows what it was given and completes a
// steady run on a click (taps 10 ms either side of every target).
import { buildAssessmentRecord } from '../../assessment/assessmentRecord';
import type { RhythmAssessmentProps } from '../../assessment/RhythmAssessment';
import { assessmentData, tapsOnEveryTarget } from '../../assessment/testData';

export default function FakeAssessment({ participant, initialAssessment, volume, onComplete, onCancel }: RhythmAssessmentProps) {
  const complete = () => {
    const startedAt = new Date(Date.now() - 60_000).toISOString();
    onComplete(buildAssessmentRecord(participant.id, assessmentData({ taps: tapsOnEveryTarget((k) => (k % 2 ? 10 : -10)) }), startedAt));
  };
  return (
    <div>
      <p>
        assessing {participant.name} at {volume}%{initialAssessment ? `, last run by ${initialAssessment.inputMode}` : ''}
      </p>
      <button type="button" onClick={complete}>
        complete assessment
      </button>
      <button type="button" onClick={onCancel}>
        leave assessment
      </button>
    </div>
  );
}
