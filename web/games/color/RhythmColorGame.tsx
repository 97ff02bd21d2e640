// The colour-cue round on screen: the cue grid, the rule and streak, the tap
// buttons, verdicts, the count-in, the start dialog and the kit's pause
// dialog for a pause or an exit. The round itself runs in colorRound.ts
// behind useColorRound.
import { useEffect, useRef } from 'react';
import { leadInCountdown } from '../../engine/rhythmLeadIn';
import { screenTapHandlers } from '../../engine/screenTap';
import { ColorMonster } from './ColorMonster';
import { colorFeedbackGlyph, colorRuleText, type ColorFeedback } from './colorFeedback';
import { colorById, type ColorSettings } from './colorModel';
import type { ColorRoundOptions } from './colorRound';
import { comingChange } from './colorScreen';
import type { ColorHand } from './colorSession';
import { colorGoal } from './colorSummary';
import { BeatsCounter, LeadInCountdown, PauseDialog } from '../../gameKit';
import { keepTabInDialog } from '../../gameKit/dialogFocus';
import { useColorRound } from './useColorRound';
import './RhythmColorGame.css';

export { COLOR_CLOCK_ALERT, COLOR_SENSOR_ALERT, COLOR_SOUND_ALERT, COLOR_STALL_ALERT } from './colorRound';

export interface RhythmColorGameProps extends ColorRoundOptions {
  config: ColorSettings;
  bpm: number;
  durationSeconds: number;
}

const taskTexts = {
  sync: '每拍跟着鼓点拍。',
  reaction: '毛球随机出现，看清后尽快判断，提前猜拍会记错。',
  react: '看到目标色，在鼓点上拍；其他颜色停一拍。',
  inhibit: '跟着鼓点拍，遇到目标色停一拍。',
};

export function RhythmColorGame(props: RhythmColorGameProps) {
  const { bpm, durationSeconds, cancel } = props;
  const { round, view, currentIndex, cue, onScreen } = useColorRound(props);
  const { config, session, task, sideMode, interval } = round;
  const { phase, displayMs, streak, footer, cells, trialCount, exitConfirm, alert } = view;
  const running = phase === 'running';
  const total = session.cueCount;
  const pause = () => round.pause();
  const finishRound = () => round.finish();
  const handleTap = (hand: ColorHand, time?: number) => round.tap(hand, time);

  const dialogRef = useRef<HTMLDivElement>(null);
  const dialogOpen = phase === 'ready' || phase === 'paused';
  useEffect(() => {
    if (phase !== 'ready') return;
    dialogRef.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [phase]);

  const gridTap = screenTapHandlers<HTMLDivElement>((time, event) => {
    const rect = event.currentTarget.getBoundingClientRect();
    const right = sideMode && event.clientX > rect.left + rect.width / 2;
    handleTap(right ? 'right' : 'left', time);
  }).onPointerDown;
  const buttonTap = (hand: ColorHand) => screenTapHandlers<HTMLButtonElement>((time) => handleTap(hand, time));

  const shownUntil = (item: ColorFeedback | null) => (item && item.until > displayMs ? item : null);
  const goal = colorGoal(config, session.trials);
  const preview = comingChange(session, currentIndex);
  const firstCue = session.cue(0);
  const ruleCue = cue ?? firstCue;
  const countIn =
    running && task !== 'reaction' && displayMs < 0 && firstCue ? leadInCountdown((displayMs - firstCue.hitMs) / interval) : 0;
  const footerItem = shownUntil(footer);
  const lastCueOver = cue !== undefined && displayMs >= cue.endMs;
  const targetLabel = (id: string | undefined) => colorById(id)?.label ?? '';
  const caption = `第 ${config.level} 关 · ${round.level.name}`;

  return (
    <section className={`color-game ${ruleCue?.mode ?? config.mode}`} aria-label="毛球节拍练习界面">
      <header className="color-game-header">
        <button type="button" className="color-game-exit" onClick={() => round.leave()} disabled={phase === 'finishing'}>
          ‹ 退出
        </button>
        <h1>毛球节拍 · 第 {config.level} 关</h1>
        <span className="color-game-tempo">{task === 'reaction' ? `每分钟 ${bpm} 次` : `${bpm} BPM`}</span>
        <BeatsCounter done={Math.floor(Math.max(0, Number.isFinite(displayMs) ? displayMs : 0) / interval)} total={Number.isFinite(total) ? total : null} />
        <button type="button" className="color-game-pause" onClick={pause} disabled={!running}>
          Ⅱ 暂停
        </button>
      </header>
      {durationSeconds > 0 && (
        <div className="color-game-progress" aria-hidden="true">
          <div style={{ width: `${Math.min(100, (Math.max(0, Number.isFinite(displayMs) ? displayMs : 0) / (durationSeconds * 1000)) * 100)}%` }} />
        </div>
      )}

      <div className="color-game-status">
        {ruleCue && (
          <div className="color-game-rule">
            <ColorMonster color={ruleCue.target} className="color-game-rule-monster" />
            <span className="color-dot" style={{ background: colorById(ruleCue.target)?.hex }} />
            <strong>{colorRuleText(ruleCue, task)}</strong>
          </div>
        )}
        {preview && (
          <div className="color-game-preview">
            <ColorMonster color={preview.cue.target} className="color-game-preview-monster" />
            <span>{preview.steps} 次后换目标／规则</span>
            <small>{colorRuleText(preview.cue, task)}</small>
          </div>
        )}
        <div className="color-game-streak">
          <span className={streak >= 5 ? 'hot' : undefined}>连续正确 {streak}</span>
          <small>
            本轮目标 {goal.current} / {goal.target}
            {goal.reached ? ' · 已完成' : ''}
          </small>
        </div>
      </div>

      <div className={`color-grid${sideMode ? ' sides' : ''}`} role="group" aria-label="拍击区域" onPointerDown={gridTap}>
        {sideMode && (
          <>
            <span className="color-grid-side left">左手／左脚</span>
            <span className="color-grid-side right">右手／右脚</span>
          </>
        )}
        {cells.map((item, cell) => {
          const active = onScreen && cue?.cell === cell;
          let verdict = shownUntil(item);
          if (active && verdict && verdict.beatIndex !== cue?.index) verdict = null;
          const fill = active && cue ? Math.min(1, Math.max(0, (displayMs - cue.onsetMs) / interval)) : 0;
          return (
            <div key={cell} className={`color-cell${active ? ' active' : ''}`} data-cell={cell}>
              <div className="color-cell-clip">
                {active && cue && <ColorMonster color={cue.color} />}
                {active && cue?.timingTask === 'rhythm' && (
                  <div className="color-cell-bar">
                    <div className="color-cell-fill" style={{ width: `${fill * 100}%` }} />
                    <div className="color-cell-beat" style={{ left: '65%' }} />
                  </div>
                )}
                {verdict && (
                  <div key={verdict.id} className={`color-verdict ${verdict.good ? 'good' : 'bad'}`}>
                    {verdict.timing === 'perfect' && <span className="color-burst" />}
                    <b>{colorFeedbackGlyph(verdict)}</b> {verdict.text}
                  </div>
                )}
              </div>
            </div>
          );
        })}
      </div>

      <footer className="color-game-footer">
        <div className="color-game-buttons">
          {sideMode ? (
            <>
              <button type="button" disabled={!running || !onScreen} {...buttonTap('left')}>
                左侧拍击
              </button>
              <button type="button" disabled={!running || !onScreen} {...buttonTap('right')}>
                右侧拍击
              </button>
            </>
          ) : (
            <button type="button" disabled={!running || !onScreen} {...buttonTap('left')}>
              拍击
            </button>
          )}
        </div>
        <div className={`color-game-feedback${footerItem ? (footerItem.good ? ' good' : ' bad') : ''}`} aria-live="polite">
          {footerItem ? (
            <>
              <b>{colorFeedbackGlyph(footerItem)}</b> {footerItem.text}
            </>
          ) : (
            <>
              <b>·</b> {phase === 'finishing' ? '正在保存成绩' : lastCueOver ? '本轮即将完成' : '看清目标，再拍击'}
            </>
          )}
        </div>
        {durationSeconds <= 0 && (
          <button type="button" className="color-game-done" onClick={finishRound} disabled={!running || trialCount === 0}>
            完成练习
          </button>
        )}
      </footer>

      {countIn > 0 && <LeadInCountdown count={countIn} />}

      {phase === 'paused' && (
        <PauseDialog
          heading={exitConfirm ? '结束本轮练习？' : '练习已暂停'}
          label={exitConfirm ? '结束本轮练习' : '练习已暂停'}
          caption={caption}
          reason={exitConfirm ? '可以保存已完成的拍次，也可以继续练习。' : '时间和鼓点已暂停，继续后接着当前拍。'}
          choices={[
            { label: '继续练习', tone: 'primary', choose: () => void round.start() },
            ...(trialCount > 0 ? [{ label: '结束并保存成绩', choose: finishRound }] : []),
            { label: '放弃本轮，返回设置', tone: 'ghost' as const, choose: cancel },
          ]}
          alert={alert}
          focusFirstChoice
        />
      )}

      {phase === 'ready' && (
        <div className="color-game-backdrop">
          <div
            ref={dialogRef}
            className="color-game-dialog"
            role="dialog"
            aria-modal="true"
            aria-label="开始练习"
            onKeyDown={keepTabInDialog}
          >
            <p className="color-game-caption">{caption}</p>
            <h2>{firstCue ? colorRuleText(firstCue, task) : ''}</h2>
            <p>
              {task === 'sync' ? taskTexts.sync : task === 'reaction' ? taskTexts.reaction : taskTexts[config.mode]}
              {sideMode ? '左边用左侧，右边用右侧。' : ''}
              本轮目标：{goal.label}。
            </p>
            {firstCue && (
              <div className="color-game-ready-target">
                <ColorMonster color={firstCue.target} />
                <span>{targetLabel(firstCue.target)}</span>
              </div>
            )}
            <p className="color-game-legend">
              <span>✓ 拍对／停对</span> <span>× 错误原因</span>
            </p>
            <div className="color-game-dialog-buttons">
              <button type="button" className="primary" onClick={() => void round.start()}>
                开始练习
              </button>
              <button type="button" onClick={cancel}>
                返回设置
              </button>
            </div>
            {alert && (
              <p className="color-game-alert" role="alert">
                {alert}
              </p>
            )}
          </div>
        </div>
      )}
      {!dialogOpen && alert && (
        <p className="color-game-alert floating" role="alert">
          {alert}
        </p>
      )}
    </section>
  );
}
