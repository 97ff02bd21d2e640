import { useEffect } from 'react';
import type { Participant, SessionRecord } from '../../records/trainingTypes';
import { figuresOfRecords } from '../roundFigures';
import ResultScreen from '../ResultScreen';
import './ResultViewPrimer.css';

/** A round of a few beats, drawn when the participant has none yet. */
function sampleRound(participantId: string): SessionRecord {
  const startedAt = new Date().toISOString();
  return {
    id: 'result-view-primer',
    participantId,
    task: 'rhythm',
    protocolVersion: 'rhythm-v2',
    bpm: 60,
    configuredDurationSeconds: 60,
    startedAt,
    endedAt: startedAt,
    durationSeconds: 60,
    trials: [-30, 10, 70].map((timingErrorMs, i) => ({
      id: `primer-${i}`,
      expectedAtMs: i * 1000,
      tapAtMs: i * 1000 + timingErrorMs,
      timingErrorMs,
      correct: Math.abs(timingErrorMs) <= 50,
      reactionTimeMs: Math.abs(timingErrorMs),
      answeredAt: startedAt,
      inputSource: 'keyboard',
    })),
    mode: 'practice',
    startLevel: 2,
    recordKind: 'participant',
  } as SessionRecord;
}

const nothing = () => undefined;

/**
 * The result view drawn once out of sight, while the page waits on the home
 * view: the first time a text size and weight shows, WebKitGTK looks its
 * fonts up through fontconfig, which held the page up for 0.1–0.2 s when the
 * first result of a run appeared. Laid out here first, the real one shows at
 * once. Calls `done` after its first frame.
 */
export function ResultViewPrimer({ participant, history, done }: { participant: Participant; history: SessionRecord[]; done: () => void }) {
  const session = history[0] ?? sampleRound(participant.id);
  useEffect(() => {
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(done);
    });
    return () => cancelAnimationFrame(frame);
  }, [done]);
  return (
    <div className="result-view-primer" aria-hidden="true" inert>
      <ResultScreen
        participant={participant}
        session={session}
        history={figuresOfRecords(history)}
        saveFailed={false}
        again={nothing}
        replay={nothing}
        done={nothing}
        nextGameLevel={nothing}
        nextRhythmLevel={nothing}
      />
    </div>
  );
}
