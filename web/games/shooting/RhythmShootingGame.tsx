// 大炮射击 and 彩弹射击: targets ride a conveyor one spacing per beat, and every
// tap the engine matches to a beat fires a shot that lands as its target
// crosses the centre line.
import { useCallback, useRef, useState } from 'react';
import { BeatsCounter, ComboCounter, FeedbackText, PauseOverlay } from '../../gameKit';
import { PreStartCountdown } from '../../gameKit/PreStartCountdown';
import { usePreStartCountdown } from '../../gameKit/usePreStartCountdown';
import { useEngineGameRound } from '../../gameKit/useEngineGameRound';
import type { EngineGameProps } from '../../gameKit/gameProps';
import { engineScreenTapHandlers } from '../../engine/screenTap';
import { volumeGain, type EngineHit } from '../../engine';
import { ShootingStage } from './ShootingStage';
import { appendShotEvent, shotEventOf, type ShotEvent } from './shotEvents';
import { playFireSound, playImpactSound } from './shootingSounds';
import { shootingName, shootingSceneOf } from './shootingVariant';
import { useEffectsAudio } from './useEffectsAudio';
import { useShotFeedback } from './useShotFeedback';
import './RhythmShootingGame.css';

const DEFAULT_EFFECTS_VOLUME = 100;

export default function RhythmShootingGame(props: EngineGameProps) {
  const { startLevel, bpm, durationSeconds, soundMode, musicVolume, cancel, finish } = props;
  const scene = shootingSceneOf(props.scene);
  const name = shootingName[scene];
  const gain = volumeGain(props.effectsVolume ?? DEFAULT_EFFECTS_VOLUME);
  const gainRef = useRef(gain);
  gainRef.current = gain;

  const countdown = usePreStartCountdown();
  const [events, setEvents] = useState<ShotEvent[]>([]);
  const [missFlashes, setMissFlashes] = useState(0);
  const feedback = useShotFeedback(scene);
  const { play, playIfOpen } = useEffectsAudio();

  const fireSound = useCallback(() => {
    if (gainRef.current > 0) play((context) => playFireSound(context, scene, gainRef.current));
  }, [play, scene]);

  const rhythm = useEngineGameRound(
    { bpm, durationSeconds, startLevel, soundMode, musicVolume, finish },
    countdown,
    {
      onHit: (hit: EngineHit) => {
        setEvents((list) => appendShotEvent(list, shotEventOf(hit, crypto.randomUUID())));
        fireSound();
        feedback.hit(hit);
      },
      onMissedBeat: () => {
        setMissFlashes((n) => n + 1);
        feedback.missedBeat();
      },
      onExtraTap: () => {
        fireSound();
        setMissFlashes((n) => n + 1);
        feedback.extraTap();
      },
    },
  );

  const onTargetKnockedDown = useCallback((perfect: boolean) => {
    if (gainRef.current > 0) playIfOpen((context) => playImpactSound(context, scene, perfect, gainRef.current));
  }, [playIfOpen, scene]);

  if (countdown > 0) return <PreStartCountdown value={countdown} title={name} />;

  return (
    <div className={`training-screen rhythm-shooting ${scene}`} data-paused={rhythm.paused ? 'true' : 'false'}>
      <header className="rhythm-shooting-header">
        <button type="button" className="rp-ghost" onClick={() => rhythm.pause()}>
          Ⅱ 暂停
        </button>
        <ComboCounter combo={rhythm.combo} />
        <BeatsCounter done={rhythm.beat} total={rhythm.unlimited ? null : rhythm.totalBeats} />
      </header>
      <main className="rhythm-shooting-area" {...engineScreenTapHandlers(rhythm.tap)}>
        <ShootingStage
          scene={scene}
          events={events}
          progress={rhythm.position}
          perfectWindow={rhythm.perfectWindow}
          intervalMs={rhythm.intervalMs}
          paused={rhythm.paused}
          onTargetKnockedDown={onTargetKnockedDown}
        />
        <button
          type="button"
          className="rhythm-shooting-track"
          aria-label={`${name}节拍发射区域`}
        >
          <span className="rhythm-shooting-track-line" />
          <span className="rhythm-shooting-track-zone" />
          <span className="rhythm-shooting-track-ball" style={{ left: `${rhythm.ballX}%` }} />
        </button>
        <div className="rhythm-shooting-crosshair" aria-hidden="true" />
        <div key={`pulse-${rhythm.beat}`} className="rhythm-shooting-pulse" aria-hidden="true" />
        {missFlashes > 0 && <div key={`flash-${missFlashes}`} className="rhythm-shooting-miss-flash" aria-hidden="true" />}
        <div className="rhythm-shooting-feedback" aria-live="polite">
          {feedback.feedback.text && <FeedbackText text={feedback.feedback.text} tone={feedback.feedback.tone} />}
        </div>
      </main>
      <PauseOverlay rhythm={rhythm} cancel={cancel} />
    </div>
  );
}
