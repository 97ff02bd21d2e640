// The feedback line of the shooting game: what it shows for each engine report
// and when it goes. A perfect shot first shows it leaving, then its result
// once it has flown.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { EngineHit, HitGrade } from '../../engine';
import {
  EXTRA_TAP_TEXT, MISSED_BEAT_TEXT, feedbackShownMs, shootingFeedbackText, shotLeavingFeedback,
} from './shootingFeedback';
import { shotFlightMs, type ShootingScene } from './shootingVariant';

export type FeedbackTone = HitGrade | 'shot';

export interface ShotFeedback {
  text: string;
  tone: FeedbackTone;
}

const NONE: ShotFeedback = { text: '', tone: 'shot' };

export interface ShotFeedbackHandle {
  feedback: ShotFeedback;
  hit: (hit: EngineHit) => void;
  missedBeat: () => void;
  extraTap: () => void;
}

export function useShotFeedback(scene: ShootingScene): ShotFeedbackHandle {
  const [feedback, setFeedback] = useState<ShotFeedback>(NONE);
  const pendingResult = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const cancelResult = () => {
    clearTimeout(pendingResult.current);
    pendingResult.current = undefined;
  };
  const hideAfter = useCallback((ms: number) => {
    clearTimeout(hideTimer.current);
    hideTimer.current = setTimeout(() => setFeedback(NONE), ms);
  }, []);

  useEffect(() => () => {
    clearTimeout(pendingResult.current);
    clearTimeout(hideTimer.current);
  }, []);

  const hit = useCallback((report: EngineHit) => {
    cancelResult();
    clearTimeout(hideTimer.current);
    const result = shootingFeedbackText(scene, report);
    if (report.kind !== 'perfect') {
      setFeedback({ text: result, tone: report.kind });
      hideAfter(feedbackShownMs.hit);
      return;
    }
    setFeedback({ text: shotLeavingFeedback(scene, report), tone: 'shot' });
    pendingResult.current = setTimeout(() => {
      pendingResult.current = undefined;
      setFeedback({ text: result, tone: 'perfect' });
      hideAfter(feedbackShownMs.perfectResult);
    }, shotFlightMs[scene]);
  }, [scene, hideAfter]);

  const missedBeat = useCallback(() => {
    setFeedback({ text: MISSED_BEAT_TEXT, tone: 'miss' });
    hideAfter(feedbackShownMs.missedBeat);
  }, [hideAfter]);

  const extraTap = useCallback(() => {
    cancelResult();
    setFeedback({ text: EXTRA_TAP_TEXT, tone: 'miss' });
    hideAfter(feedbackShownMs.extraTap);
  }, [hideAfter]);

  return { feedback, hit, missedBeat, extraTap };
}
