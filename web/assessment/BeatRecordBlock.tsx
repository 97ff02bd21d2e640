// The per-beat record: the count line and one row per trial of the score.
import { timingColorOf, timingDirection } from '../gameKit/timingColors';
import type { AssessmentScore } from './assessmentScoring';
import {
  beatLabel, countLine, formatSeconds, hasTimedTap, isExtra, isMiss, trialResultLabel, trialTimingText,
} from './reportFormat';

export interface BeatRecordBlockProps {
  score: AssessmentScore;
  expectedAtMs: unknown;
  headingId?: string;
}

export function BeatRecordBlock({ score, expectedAtMs, headingId }: BeatRecordBlockProps) {
  return (
    <div className="rar-record-block">
      <h2 className="rar-record-heading" id={headingId}>逐拍记录</h2>
      <p className="rar-record-count">{countLine(score)}</p>
      {score.trials.length === 0 ? (
        <p className="rar-record-empty">还没有可以显示的拍击记录。</p>
      ) : (
        <table className="rar-record-table">
          <thead>
            <tr>
              <th scope="col">拍次</th>
              <th scope="col">鼓点响起</th>
              <th scope="col">你拍的时间</th>
              <th scope="col">结果</th>
              <th scope="col">早了还是晚了</th>
            </tr>
          </thead>
          <tbody>
            {score.trials.map((trial) => {
              const kind = isExtra(trial) ? ' is-extra' : isMiss(trial) ? ' is-miss' : '';
              const timed = hasTimedTap(trial);
              return (
                <tr key={trial.id} className={`rar-record-row${kind}`}>
                  <th scope="row">{beatLabel(trial, expectedAtMs)}</th>
                  <td>{formatSeconds(trial.expectedAtMs)}</td>
                  <td>{isMiss(trial) ? '—' : formatSeconds(trial.tapAtMs)}</td>
                  <td>{trialResultLabel(trial)}</td>
                  <td
                    style={timed ? { color: timingColorOf(trial.timingErrorMs) } : undefined}
                    data-direction={timed ? timingDirection(trial.timingErrorMs) : undefined}
                  >
                    {trialTimingText(trial)}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
