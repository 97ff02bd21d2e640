// 节拍切水果: every beat tosses a wave of fruit that peaks on the beat; a tap
// on the beat cuts it.
import { useMemo, useState, type CSSProperties } from 'react';
import { BeatsCounter, ComboCounter, FeedbackText, PauseOverlay } from '../../gameKit';
import { useEngineGameRound } from '../../gameKit/useEngineGameRound';
import { PreStartCountdown } from '../../gameKit/PreStartCountdown';
import { usePreStartCountdown } from '../../gameKit/usePreStartCountdown';
import { useTimedItem } from '../../gameKit/useTimedItem';
import type { EngineGameProps } from '../../gameKit/gameProps';
import { engineScreenTapHandlers } from '../../engine/screenTap';
import courtyard from '../../assets/pictures/tropical-courtyard-v1.svg';
import { FlyingFruit } from './FlyingFruit';
import { FruitSlash, JuiceSplash, ScreenFlash } from './FruitEffects';
import { fruitReaction, type FruitFeedback, type FruitReport } from './fruitFeedback';
import { fruitWave } from './fruitWave';
import './RhythmFruitGame.css';

export type RhythmFruitGameProps = Omit<EngineGameProps, 'effectsVolume' | 'scene' | 'sport'>;

const HEAT_COMBO = 10;

export default function RhythmFruitGame({
  startLevel, bpm, durationSeconds, soundMode, musicVolume, cancel, finish,
}: RhythmFruitGameProps) {
  const countdown = usePreStartCountdown();
  const [feedback, showFeedback] = useTimedItem<FruitFeedback>();
  const [perfects, setPerfects] = useState(0);
  const [slashes, setSlashes] = useState(0);
  const [sliced, setSliced] = useState<ReadonlySet<number>>(() => new Set());

  const react = (report: FruitReport) => {
    const reaction = fruitReaction(report);
    const { slice } = reaction;
    if (slice !== null) setSliced((prev) => (prev.has(slice) ? prev : new Set(prev).add(slice)));
    if (reaction.slash) setSlashes((n) => n + 1);
    if (reaction.flash) setPerfects((n) => n + 1);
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

  const { beat, phase, combo } = engine;
  const wave = useMemo(
    () => (countdown > 0 ? [] : fruitWave({ beat, phase, combo, sliced })),
    [countdown, beat, phase, combo, sliced],
  );

  if (countdown > 0) return <PreStartCountdown value={countdown} title="节拍切水果" />;

  const heat = Math.min(combo, HEAT_COMBO) / HEAT_COMBO;
  const classes = ['training-screen', 'fruit-rhythm-game', combo >= 2 && 'combo-active'].filter(Boolean).join(' ');
  const style = {
    '--fruit-heat': heat,
    backgroundImage: `linear-gradient(180deg, rgba(8, 14, 28, 0.55), rgba(8, 14, 28, 0.2) 45%, rgba(8, 14, 28, 0.6)), url("${courtyard}")`,
  } as CSSProperties;

  return (
    <div className={classes} data-paused={engine.paused ? 'true' : 'false'} style={style}>
      <ScreenFlash count={perfects} />
      <header className="fruit-header">
        <button type="button" className="fruit-pause" onClick={() => engine.pause()}>
          Ⅱ 暂停
        </button>
        <div className="fruit-combo">
          <ComboCounter combo={combo} />
        </div>
        <BeatsCounter done={beat} total={engine.unlimited ? null : engine.totalBeats} />
      </header>
      <main className="fruit-play" {...engineScreenTapHandlers(engine.tap)}>
        <div className="fruit-heat" aria-hidden="true" />
        <div className="fruit-stage">
          {wave.map((fruit) => (
            <FlyingFruit key={`${fruit.index}-${fruit.member}`} fruit={fruit} />
          ))}
          <FruitSlash count={slashes} />
          <JuiceSplash count={slashes} />
          <button type="button" className="fruit-track" aria-label="节拍切水果区域">
            <span className="fruit-track-line" />
            <span className="fruit-track-zone" />
            <span className="fruit-track-ball" style={{ left: `${engine.ballX}%` }} />
          </button>
        </div>
        <div className="fruit-feedback" aria-live="polite">
          {feedback && <FeedbackText text={feedback.text} tone={feedback.tone} />}
        </div>
      </main>
      <PauseOverlay rhythm={engine} cancel={cancel} />
    </div>
  );
}
