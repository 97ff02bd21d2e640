import type { Participant, SessionRecord } from '../records/trainingTypes';
import type { RoundFigures } from './roundFigures';
import { canReplay, resultGameName, resultNextAction, resultParams, resultStatusLine } from './resultLines';
import { SessionResultView } from './result/SessionResultView';
import { taskBrainTag } from './taskCatalog';

export interface ResultScreenProps {
  participant: Participant;
  session: SessionRecord;
  /** The participant's earlier rounds. */
  history: readonly RoundFigures[];
  saveFailed: boolean;
  again: () => void;
  replay: () => void;
  done: () => void;
  nextGameLevel: () => void;
  nextRhythmLevel: (level: number) => void;
  /** Back to the records list, for a round opened from it. */
  backToRecords?: () => void;
}

/** The result of every round but an assessment: names, lines and actions for the result page. */
export default function ResultScreen({
  participant, session, history, saveFailed, again, replay, done, nextGameLevel, nextRhythmLevel, backToRecords,
}: ResultScreenProps) {
  const next = resultNextAction(session, saveFailed);
  const replayable = canReplay(session);
  return (
    <SessionResultView
      participantName={participant.name}
      gameName={resultGameName(session)}
      params={resultParams(session)}
      session={session}
      history={history}
      saveFailed={saveFailed}
      statusLine={resultStatusLine(session)}
      extraAction={
        next && { label: next.label, onClick: next.kind === 'gameLevel' ? nextGameLevel : () => nextRhythmLevel(next.level) }
      }
      brainTag={taskBrainTag(session.task)}
      onAgain={replayable ? replay : undefined}
      onAdjust={replayable ? again : undefined}
      onHome={done}
      onRecords={backToRecords}
    />
  );
}
