// A test-only page for the browser check: one full assessment on a silent
// audio clock that keeps the page clock's rate (as a real one does, which the
// clock mapping relies on), then its report. Built by the browser test itself; the
// product bundle never imports it.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../assets/styles/base.css';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import type { Participant } from '../../records/trainingTypes';
import { assessmentTargetTimes } from '../assessmentProtocol';
import type { AssessmentRecord } from '../assessmentRecord';
import RhythmAssessment from '../RhythmAssessment';
import RhythmAssessmentReport from '../RhythmAssessmentReport';

/** The run's audio clock goes this many times faster than the page clock. */
const SPEED = 1;

// A context whose clock follows the page clock; it makes no sound.
class SpedAudioContext extends FakeAudioContext {
  constructor(options?: unknown) {
    super(options);
    const origin = performance.now();
    Object.defineProperty(this, 'currentTime', {
      get: () => ((performance.now() - origin) / 1000) * SPEED,
    });
  }
}
FakeAudioContext.recordSources = true;
(window as unknown as { AudioContext: unknown }).AudioContext = SpedAudioContext;

const firstTarget = assessmentTargetTimes()[0];

/** Timeline ms of the current run: the fourth click is the first target's. */
function timeline(): number {
  const context = FakeAudioContext.last;
  if (!context) return Number.NEGATIVE_INFINITY;
  const onsets = context.oscillators().map((o) => o.frequency.events[0]?.time ?? 0).sort((a, b) => a - b);
  if (onsets.length < 4) return Number.NEGATIVE_INFINITY;
  const start = onsets[3] - firstTarget / 1000;
  return (context.currentTime - start) * 1000;
}

const participant: Participant = {
  id: 'harness-1', accountId: 'a', name: '测试学员', birthDate: '2016-05-01', gender: 'female', notes: '',
  archived: false, createdAt: '', updatedAt: '',
};

interface HarnessWindow {
  __assessment?: { record: AssessmentRecord | null; timeline: () => number; speed: number; prescribed: number };
}
const exposed = { record: null as AssessmentRecord | null, timeline, speed: SPEED, prescribed: 0 };
(window as HarnessWindow).__assessment = exposed;

function Harness() {
  const [record, setRecord] = useState<AssessmentRecord | null>(null);
  exposed.record = record;
  if (!record) {
    return (
      <RhythmAssessment
        participant={participant} soundMode="classic" volume={100} onComplete={setRecord} onCancel={() => undefined}
      />
    );
  }
  return (
    <RhythmAssessmentReport
      participant={participant} session={record} onRetry={() => setRecord(null)} onDone={() => undefined}
      onPrescribe={() => {
        exposed.prescribed += 1;
      }}
    />
  );
}

createRoot(document.getElementById('root') as HTMLElement).render(<Harness />);
