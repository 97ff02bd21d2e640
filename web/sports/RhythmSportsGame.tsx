// The ball sports round: counts in, runs the beat on the rhythm engine and
// turns every graded tap into a shot at the hoop or the goal.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ComboMilestone, correctThresholdMs, perfectWindowMs, type EngineHit } from '../engine';
import type { EngineGameProps } from '../gameKit/gameProps';
import { useEngineGameRound } from '../gameKit/useEngineGameRound';
import { engineScreenTapHandlers } from '../engine/screenTap';
import { BeatsCounter, ComboCounter, FeedbackText, PauseOverlay } from '../gameKit';
import { SportsFireworks } from './SportsFireworks';
import { SportsStage } from './SportsStage';
import {
  EXTRA_TAP_TEXT, EXTRA_TAP_TEXT_MS, MISSED_BEAT_TEXT, MISSED_BEAT_TEXT_MS, SHOT_TEXT_MS, appendShot, beatTrackLabels,
  shotEventOf, shotFeedbackText, sportTitles, type ShotEvent, type Sport,
} from './sportsRound';
import { usePreStartCountdown } from '../gameKit/usePreStartCountdown';
import './RhythmSportsGame.css';

export interface RhythmSportsGameProps extends EngineGameProps {
  sport?: Sport;
}

export function RhythmSportsGame({
  sport = 'basketball', startLevel, bpm, durationSeconds, soundMode, musicVolume, cancel, finish,
}: RhythmSportsGameProps) {
  const countdown = usePreStartCountdown();
  const perfectWindow = perfectWindowMs(startLevel);
  const correctWindow = correctThresholdMs(startLevel);
  const intervalMs = 60000 / bpm;
  const [shots, setShots] = useState<ShotEvent[]>([]);
  const [feedback, setFeedback] = useState({ text: '', tone: 'miss' });
  const [misses, setMisses] = useState(0);
  const [basketScores, setBasketScores] = useState(0);
  const [soccerScores, setSoccerScores] = useState(0);
  const clearTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const show = useCallback((text: string, tone: string, ms: number) => {
    if (clearTimer.current !== null) clearTimeout(clearTimer.current);
    setFeedback({ text, tone });
    clearTimer.current = setTimeout(() => {
      clearTimer.current = null;
      setFeedback((current) => ({ ...current, text: '' }));
    }, ms);
  }, []);

  useEffect(() => () => {
    if (clearTimer.current !== null) clearTimeout(clearTimer.current);
  }, []);

  const onHit = (hit: EngineHit) => {
    setShots((list) => appendShot(list, shotEventOf(hit, { perfectWindow, intervalMs, correctWindow }, crypto.randomUUID())));
    show(shotFeedbackText(sport, hit, perfectWindow, correctWindow), hit.kind, SHOT_TEXT_MS);
  };

  const engine = useEngineGameRound({ bpm, durationSeconds, startLevel, soundMode, musicVolume, finish }, countdown, {
    onHit,
    onMissedBeat: () => {
      setMisses((n) => n + 1);
      show(MISSED_BEAT_TEXT, 'miss', MISSED_BEAT_TEXT_MS);
    },
    onExtraTap: () => {
      setMisses((n) => n + 1);
      show(EXTRA_TAP_TEXT, 'miss', EXTRA_TAP_TEXT_MS);
    },
  });
  const { tap } = engine;

  return (
    <div className={`training-screen rhythm-sports ${sport}`} data-paused={engine.paused}>
      <header className="rhythm-sports-header">
        <button type="button" className="rhythm-sports-pause" onClick={() => engine.pause()}>
          Ⅱ 暂停
        </button>
        {sport === 'basketball' ? (
          <ComboCounter combo={engine.combo} />
        ) : (
          <>
            <span className="rhythm-sports-spacer" />
            <ComboMilestone combo={engine.combo} />
          </>
        )}
        <BeatsCounter done={engine.beat} total={engine.unlimited ? null : engine.totalBeats} className="rhythm-countdown-badge" />
      </header>
      <div className="rhythm-sports-play" {...engineScreenTapHandlers(tap)}>
        <SportsStage
          scene={sport}
          events={shots}
          paused={engine.paused}
          combo={engine.combo}
          onBasketballScore={() => setBasketScores((n) => n + 1)}
          onSoccerCenterScore={() => setSoccerScores((n) => n + 1)}
        />
        <button type="button" className="rhythm-sports-track" aria-label={beatTrackLabels[sport]}>
          <span className="rhythm-sports-line" />
          <span className="rhythm-sports-target" />
          <span className="rhythm-sports-ball" style={{ left: `${engine.ballX}%` }} />
          {engine.beat > 0 && <span key={engine.beat} className="rhythm-sports-pulse" />}
        </button>
      </div>
      {sport === 'basketball' && basketScores > 0 && <SportsFireworks key={`b${basketScores}`} sport="basketball" />}
      {sport === 'soccer' && soccerScores > 0 && <SportsFireworks key={`s${soccerScores}`} sport="soccer" />}
      {misses > 0 && <div key={`miss-${misses}`} className="rhythm-miss-flash" aria-hidden="true" />}
      <div className="rhythm-sports-feedback" aria-live="polite">
        {feedback.text && <FeedbackText text={feedback.text} tone={feedback.tone} />}
      </div>
      <PauseOverlay rhythm={engine} cancel={cancel} />
      {countdown > 0 && (
        <div className="training-screen countdown">
          <div className="countdown-title">
            {sportTitles[sport]}
            <small>即将开始</small>
          </div>
          <strong key={countdown} className="countdown-number">{countdown}</strong>
        </div>
      )}
    </div>
  );
}

export default RhythmSportsGame;
