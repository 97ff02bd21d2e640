// The guided two-hand practice: a demonstration, then the left hand, the right
// hand and both hands, each stage played by the two-hand game and followed by
// a review; every practice stage's trials go into one record.
import { useRef, useState } from 'react';
import type { DualGameProps } from './dualGameProps';
import type { RhythmTrial } from '../../records/trainingTypes';
import type { Hand } from '../../engine/keyBindings';
import { dualNoteByValue, type DualGuideStage } from './dualRhythmConfig';
import { dualCycleGrid, dualPatternForCycle, dualStageBeats } from './dualPattern';
import { dualStageReviewText } from './dualReview';
import DualRhythmGame, { RhythmHandIcon } from './DualRhythmGame';
import './GuidedDualRhythmGame.css';

type GuideScreen = 'intro' | 'playing' | 'review';

const STAGES: readonly DualGuideStage[] = ['demo', 'left', 'right', 'both'];
const STEP_LABELS: Record<DualGuideStage, string> = { demo: '看示范', left: '练左手', right: '练右手', both: '双手一起' };

interface Card {
  heading: string;
  message: string;
  main: { label: string; stage?: DualGuideStage };
  again?: { label: string; stage: DualGuideStage };
}

function cardOf(screen: GuideScreen, stage: DualGuideStage, review: string): Card {
  if (screen === 'intro') return { heading: '先看一遍，再跟着拍', message: '手掌先抬起，再落下。落到横线时拍。', main: { label: '开始示范', stage: 'demo' } };
  switch (stage) {
    case 'demo':
      return {
        heading: '现在试试左手', message: '你拍左手，右手由系统示范。',
        main: { label: '开始练左手', stage: 'left' }, again: { label: '再看一遍', stage: 'demo' },
      };
    case 'left':
      return { heading: '左手这一段结束', message: review, main: { label: '继续练右手', stage: 'right' }, again: { label: '再练一遍', stage: 'left' } };
    case 'right':
      return { heading: '右手这一段结束', message: review, main: { label: '试试双手一起', stage: 'both' }, again: { label: '再练一遍', stage: 'right' } };
    default:
      return { heading: '双手这一段结束', message: review, main: { label: '完成练习' }, again: { label: '再练一遍', stage: 'both' } };
  }
}

function gridMark(hands: Hand[]): { text: string; kind: string } {
  if (hands.length === 2) return { text: '一起', kind: 'both' };
  if (hands.length === 0) return { text: '·', kind: 'rest' };
  return hands[0] === 'left' ? { text: '左', kind: 'left' } : { text: '右', kind: 'right' };
}

export default function GuidedDualRhythmGame(props: DualGameProps) {
  const { config, bpm, cancel, finish } = props;
  const [stage, setStage] = useState<DualGuideStage>('demo');
  const [screen, setScreen] = useState<GuideScreen>('intro');
  const [counter, setCounter] = useState(0);
  const [lastTrials, setLastTrials] = useState<RhythmTrial[]>([]);
  const [collectedCount, setCollectedCount] = useState(0);
  const progress = useRef({ counter: 0, taken: -1, collected: [] as RhythmTrial[], startedAt: '', finished: false });

  const startGuideStage = (next: DualGuideStage) => {
    const p = progress.current;
    if (!p.startedAt) p.startedAt = new Date().toISOString();
    p.counter += 1;
    setStage(next);
    setCounter(p.counter);
    setScreen('playing');
  };

  const takeStageTrials = (trials: RhythmTrial[]) => {
    const p = progress.current;
    if (p.taken === p.counter) return;
    p.taken = p.counter;
    p.collected.push(...trials);
    setCollectedCount(p.collected.length);
    setLastTrials(trials);
    setScreen('review');
  };

  const endGuidedPractice = () => {
    const p = progress.current;
    if (p.finished) return;
    p.finished = true;
    if (p.collected.length > 0) finish([...p.collected], p.startedAt);
    else cancel();
  };

  if (screen === 'playing') {
    return (
      <div className="guided-dual" data-screen={screen} data-stage={stage}>
        <DualRhythmGame
          key={counter}
          {...props}
          guideStage={stage}
          guideRound={counter}
          durationSeconds={(dualStageBeats(config, stage) * 60) / bpm}
          finish={takeStageTrials}
        />
      </div>
    );
  }

  const card = cardOf(screen, stage, dualStageReviewText(lastTrials));
  const current = STAGES.indexOf(screen === 'intro' ? 'demo' : stage);
  const pattern = dualPatternForCycle(config, 0);
  const rhythmLine =
    config.mode === 'notation'
      ? `左手 ${dualNoteByValue(pattern.leftNote).label} · 右手 ${dualNoteByValue(pattern.rightNote).label}`
      : pattern.label;

  return (
    <div className="guided-dual" data-screen={screen} data-stage={stage}>
      <header className="guided-top">
        <button type="button" className="guided-exit" onClick={collectedCount > 0 ? endGuidedPractice : cancel}>
          {collectedCount > 0 ? '结束并保存' : '返回设置'}
        </button>
        <h1>双手带练</h1>
        <span className="guided-bpm">{bpm} BPM</span>
      </header>

      <section className="guided-card">
        <ol className="guided-steps" aria-label="带练进度">
          {STAGES.map((s, i) => (
            <li key={s} className={i === current ? 'current' : i < current ? 'done' : undefined} aria-current={i === current ? 'step' : undefined}>
              {STEP_LABELS[s]}
            </li>
          ))}
        </ol>
        <div className="guided-hands" aria-hidden="true">
          <span className="left">
            <RhythmHandIcon hand="left" />
          </span>
          <span className="right">
            <RhythmHandIcon hand="right" />
          </span>
        </div>
        <h2>{card.heading}</h2>
        <p className="guided-message" role="status">
          {card.message}
        </p>
        {screen === 'intro' && (
          <details className="guided-explain">
            <summary>看懂这个节奏</summary>
            <p>{rhythmLine}</p>
            <ol className="guided-grid" aria-label="每格时间相同，圆点表示等待，然后重复">
              {dualCycleGrid(config).map((hands, i) => {
                const mark = gridMark(hands);
                return (
                  <li key={i} className={mark.kind}>
                    <small>{i + 1}</small>
                    <strong>{mark.text}</strong>
                  </li>
                );
              })}
            </ol>
          </details>
        )}
        <div className="guided-actions">
          <button
            type="button"
            className="guided-main"
            onClick={() => (card.main.stage ? startGuideStage(card.main.stage) : endGuidedPractice())}
          >
            {card.main.label}
            <span aria-hidden="true"> →</span>
          </button>
          {card.again && (
            <button type="button" className="guided-again" onClick={() => startGuideStage((card.again as { stage: DualGuideStage }).stage)}>
              {card.again.label}
            </button>
          )}
        </div>
      </section>
    </div>
  );
}
