import { useState, type CSSProperties } from 'react';
import { useEngineGameRound } from '../../gameKit/useEngineGameRound';
import { ComboCounter, FeedbackText } from '../../gameKit';
import { BeatSyncScreen } from './BeatSyncScreen';
import type { BuiltinGameProps } from '../../gameKit/engineFinish';
import {
  BEAT_HIT_FEEDBACK_MS, EXTRA_TAP_FEEDBACK_MS, MISSED_BEAT_FEEDBACK_MS, beatHitExtraTapFeedback, beatHitFeedback,
  missedBeatFeedback, type FeedbackItem,
} from './hitFeedback';
import { PreStartCountdown } from '../../gameKit/PreStartCountdown';
import { usePreStartCountdown } from '../../gameKit/usePreStartCountdown';
import { useTimedItem } from '../../gameKit/useTimedItem';

const HEAT_COMBO = 10;

/** 节拍命中: a tap on every beat. */
export function BeatHitGame({ startLevel, bpm, durationSeconds, soundMode, musicVolume, cancel, finish }: BuiltinGameProps) {
  const countdown = usePreStartCountdown();
  const [feedback, showFeedback] = useTimedItem<FeedbackItem>();
  const [perfects, setPerfects] = useState(0);
  const engine = useEngineGameRound({ bpm, durationSeconds, startLevel, soundMode, musicVolume, finish }, countdown, {
    onHit: (hit) => {
      showFeedback(beatHitFeedback(hit), BEAT_HIT_FEEDBACK_MS);
      if (hit.kind === 'perfect') setPerfects((n) => n + 1);
    },
    onMissedBeat: () => showFeedback(missedBeatFeedback, MISSED_BEAT_FEEDBACK_MS),
    onExtraTap: () => showFeedback(beatHitExtraTapFeedback, EXTRA_TAP_FEEDBACK_MS),
  });

  if (countdown > 0) return <PreStartCountdown value={countdown} title="节拍命中训练" />;
  const style = { '--combo-heat': Math.min(1, engine.combo / HEAT_COMBO) } as CSSProperties;
  return (
    <BeatSyncScreen
      engine={engine}
      cancel={cancel}
      className={engine.combo >= 2 ? 'combo-active' : undefined}
      style={style}
      combo={<ComboCounter combo={engine.combo} />}
      overlay={perfects > 0 ? <div key={perfects} className="rp-sync-flash" aria-hidden="true" /> : null}
      feedback={feedback && <FeedbackText text={feedback.text} tone={feedback.tone} />}
    />
  );
}
