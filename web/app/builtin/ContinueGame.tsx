import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useEngineGameRound } from '../../gameKit/useEngineGameRound';
import { FeedbackText } from '../../gameKit';
import type { FinishRound } from '../../gameKit/gameProps';
import { BeatSyncScreen } from './BeatSyncScreen';
import type { BuiltinGameProps } from '../../gameKit/engineFinish';
import {
  completedSilentStretch, continueCycle, continueCycleSummary, displayedBeat, isSilentBeat, silentBeatTrials,
  type CycleSummary,
} from './continueCycle';
import {
  CONTINUE_FEEDBACK_MS, CYCLE_SUMMARY_MS, EXTRA_TAP_FEEDBACK_MS, continueExtraTapFeedback, continueHitFeedback,
  type FeedbackItem,
} from './hitFeedback';
import { PreStartCountdown } from '../../gameKit/PreStartCountdown';
import { usePreStartCountdown } from '../../gameKit/usePreStartCountdown';
import { useTimedItem } from '../../gameKit/useTimedItem';

/** 节拍消失: the beat falls silent for part of every cycle and the trainee keeps tapping. */
export function ContinueGame({ startLevel, bpm, durationSeconds, soundMode, musicVolume, cancel, finish }: BuiltinGameProps) {
  const countdown = usePreStartCountdown();
  const cycle = useMemo(() => continueCycle(startLevel), [startLevel]);
  const [feedback, showFeedback] = useTimedItem<FeedbackItem>();
  const [summary, showSummary] = useTimedItem<CycleSummary>();
  const summarised = useRef(new Set<number>());

  const silentBeat = useCallback((index: number) => isSilentBeat(index, cycle), [cycle]);
  // only the silent beats are saved and scored; the heard ones are the model
  const finishSilent = useCallback<FinishRound>(
    (trials, startedAt) => finish(silentBeatTrials(trials, cycle), startedAt),
    [finish, cycle],
  );
  const round = { bpm, durationSeconds, startLevel, soundMode, musicVolume, finish: finishSilent };
  const engine = useEngineGameRound(round, countdown, {
    onHit: (hit) => {
      if (!isSilentBeat(hit.index, cycle)) showFeedback(continueHitFeedback(hit), CONTINUE_FEEDBACK_MS);
    },
    onExtraTap: () => showFeedback(continueExtraTapFeedback, EXTRA_TAP_FEEDBACK_MS),
    silentBeat,
  });

  const { trials } = engine;
  useEffect(() => {
    const stretch = completedSilentStretch(trials, cycle);
    if (!stretch || summarised.current.has(stretch.cycleIndex)) return;
    summarised.current.add(stretch.cycleIndex);
    showSummary(continueCycleSummary(stretch.trials), CYCLE_SUMMARY_MS);
  }, [trials, cycle, showSummary]);

  if (countdown > 0) return <PreStartCountdown value={countdown} title="节拍消失继续拍" />;
  const silent = isSilentBeat(displayedBeat(engine.position), cycle);
  let slot = null;
  if (summary) {
    slot = <div className={`rp-continue-summary${summary.good ? ' good' : ''}`}>{summary.text}</div>;
  } else if (feedback && !silent) {
    slot = <FeedbackText text={feedback.text} tone={feedback.tone} />;
  }
  return (
    <BeatSyncScreen
      engine={engine}
      cancel={cancel}
      silent={silent}
      combo={<span className="rp-sync-combo-placeholder" />}
      feedback={slot}
    />
  );
}
