// 节奏鼓阵: strike the drum when a golden halo reaches its head.
import { useMemo, useState } from 'react';
import { ComboMilestone } from '../../engine';
import { BeatsCounter, FeedbackText, PauseOverlay } from '../../gameKit';
import { useEngineGameRound } from '../../gameKit/useEngineGameRound';
import { usePreStartCountdown } from '../../gameKit/usePreStartCountdown';
import { useTimedItem } from '../../gameKit/useTimedItem';
import type { EngineGameProps } from '../../gameKit/gameProps';
import { engineScreenTapHandlers } from '../../engine/screenTap';
import { drumPhrase, drumReaction, drumScore, phraseDot, type DrumReaction, type DrumReport } from './drumModel';
import { playDrumHitSound } from './drumHitSound';
import { DrumStage } from './DrumStage';
import './RhythmDrumGame.css';

export type RhythmDrumGameProps = Omit<EngineGameProps, 'scene' | 'sport'>;

const PHRASE_DOTS = [1, 2, 3, 4];

export default function RhythmDrumGame({
  startLevel, bpm, durationSeconds, soundMode, musicVolume, effectsVolume = 100, cancel, finish,
}: RhythmDrumGameProps) {
  const countdown = usePreStartCountdown();
  const [feedback, showFeedback] = useTimedItem<DrumReaction['feedback']>();
  const [strike, setStrike] = useState(0);

  const react = (report: DrumReport) => {
    const reaction = drumReaction(report);
    if (reaction.strike) setStrike((n) => n + 1);
    if (reaction.sound) playDrumHitSound(reaction.sound, effectsVolume);
    showFeedback(reaction.feedback, reaction.hideAfterMs);
  };

  const engine = useEngineGameRound(
    { bpm, durationSeconds, startLevel, soundMode, musicVolume, finish },
    countdown,
    {
      onHit: (hit) => react({ type: 'hit', hit }),
      onMissedBeat: () => react({ type: 'missedBeat' }),
      onExtraTap: () => react({ type: 'extraTap' }),
    },
  );

  const score = useMemo(() => drumScore(engine.trials, engine.perfectWindow), [engine.trials, engine.perfectWindow]);

  if (countdown > 0) {
    return (
      <div className="training-screen drum-countdown">
        <div className="drum-countdown-title">节奏鼓阵即将开始</div>
        <strong key={countdown} className="drum-countdown-number">{countdown}</strong>
        <p className="drum-countdown-hint">鼓点到达鼓面时拍击</p>
      </div>
    );
  }

  const phrase = drumPhrase(engine.beat);
  const lit = phraseDot(engine.beat);
  const classes = ['training-screen', 'drum-rhythm-game', 'drum-live-stage', feedback?.tone].filter(Boolean).join(' ');

  return (
    <div className={classes} data-paused={engine.paused ? 'true' : 'false'}>
      <button type="button" className="drum-pause" onClick={() => engine.pause()}>
        Ⅱ 暂停
      </button>
      <main className="drum-play" aria-label="节奏鼓阵击打区域" {...engineScreenTapHandlers(engine.tap)}>
        <DrumStage
          phase={engine.phase}
          beat={engine.beat}
          combo={engine.combo}
          paused={engine.paused}
          strike={strike}
          hitKind={feedback?.tone ?? null}
        />
        <div className="drum-title">
          <small>节奏鼓阵 · 实时演奏</small>
          <h2 style={{ color: phrase.color }}>{phrase.name}</h2>
          <p>光环到鼓面时拍击</p>
        </div>
        <div className="drum-hud">
          <BeatsCounter done={engine.beat} total={engine.unlimited ? null : engine.totalBeats} />
          <div className="drum-score" aria-label={`得分 ${score}`}>
            ★ <strong>{score}</strong>
          </div>
        </div>
        <div className="drum-feedback" aria-live="polite">
          {feedback && <FeedbackText text={feedback.text} tone={feedback.tone} />}
        </div>
        <ComboMilestone combo={engine.combo} />
        <div className="drum-combo">
          <span className="drum-combo-label">连续命中</span>
          <strong key={engine.combo} className="drum-combo-count">{engine.combo}</strong>
          <span className="drum-phrase-dots">
            {PHRASE_DOTS.map((dot) => (
              <span key={dot} className={`drum-phrase-dot${dot === lit ? ' lit' : ''}`}>{dot}</span>
            ))}
          </span>
        </div>
        <button type="button" className="drum-hit-button" aria-label="击鼓" />
      </main>
      <PauseOverlay rhythm={engine} cancel={cancel} />
    </div>
  );
}
