// The rhythm drive game on screen: its setup screens, then the run's road,
// HUD, count-down, feedback, the kit's pause dialog and tap buttons. The run
// itself lives in driveRun.ts behind useDriveRun.
import { useMemo } from 'react';
import { PauseDialog } from '../../gameKit';
import { screenTapHandlers } from '../../engine/screenTap';
import { DriveReadyScreen } from './DriveReadyScreen';
import { DriveScene } from './DriveScene';
import { DriveSettingsDialog } from './DriveSettingsDialog';
import { coinSvg, svgDataUrl } from './driveArt';
import { driveBeatMs, driveStageBar } from './driveRunHud';
import type { DriveRunOptions } from './driveRun';
import { driveIsRapidChallenge, driveTaskOf } from './driveSettings';
import { MAX_COLLISIONS, type DriveHand } from './driveSession';
import { driveGoalPlan, driveGoalProgress, driveSummary } from './driveSummary';
import { useDriveRun } from './useDriveRun';
import './RhythmDriveGame.css';

export type { DriveRunStats } from './driveRun';

export interface RhythmDriveGameProps extends DriveRunOptions {
  /** The settings of a record to replay, seed included. */
  initialConfig?: object;
}

function HandIcon() {
  return (
    <svg className="drive-hand-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M7 11V5.5a1.5 1.5 0 0 1 3 0V10m0-5.5v-1a1.5 1.5 0 0 1 3 0V10m0-5a1.5 1.5 0 0 1 3 0v5m0-2.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7h-1a7 7 0 0 1-5.6-2.8L3.6 15a1.5 1.5 0 0 1 2.3-1.9L7 14.3" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function GearIcon() {
  return (
    <svg className="drive-gear-icon" viewBox="0 0 24 24" aria-hidden="true">
      <circle cx="12" cy="12" r="3.2" fill="none" stroke="currentColor" strokeWidth="1.8" />
      <path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
    </svg>
  );
}

const coinImage = svgDataUrl(coinSvg);

const tapLabels: Record<'hands' | 'pedals' | 'dual', [string, string]> = {
  hands: ['左手 · 左道', '右手 · 右道'],
  pedals: ['左脚 · 左道', '右脚 · 右道'],
  dual: ['金车换道', '蓝车换道'],
};

export function RhythmDriveGame(props: RhythmDriveGameProps) {
  const { run, view, live, onCueShown, closeDialog, chooseSettings } = useDriveRun(props);
  const { settings, running, paused, dialogOpen, countdown, snapshot, crashCount, feedback } = view;
  const setSettings = chooseSettings;
  const setPaused = (next: boolean) => run.setPaused(next);
  const finishDriveRun = () => run.finish();
  const openDialog = () => run.openDialog();
  const mode = settings.mode;

  const screenTap = (hand: DriveHand) => screenTapHandlers<HTMLButtonElement>((time, event) => {
    event.stopPropagation();
    run.tap(hand, undefined, time);
  });

  const runMs = snapshot.elapsedMs;
  const summary = driveSummary(snapshot.trials);
  const goalPlan = useMemo(() => driveGoalPlan(settings), [settings]);
  const goal = driveGoalProgress(goalPlan, snapshot.trials);
  const stage = driveStageBar(settings, runMs);
  const collisions = Math.min(MAX_COLLISIONS, summary.collisions);
  const livesLeft = MAX_COLLISIONS - collisions;
  const rapid = driveIsRapidChallenge(settings);
  const task = driveTaskOf(settings);
  const beat = driveBeatMs(settings);
  const next = snapshot.targets[0];
  const stillBeforeRun = !running;
  const countingDown = countdown > 0;

  return (
    <div
      className="drive-game"
      data-task={task}
      data-difficulty={settings.difficulty}
      data-mode={mode}
      data-seed={settings.seed}
      data-running={running}
      data-paused={paused}
      data-countdown={countdown}
      data-elapsed-ms={Math.round(runMs)}
      data-trial-count={snapshot.trials.length}
      data-lane-left={snapshot.lanes[0]}
      data-lane-right={snapshot.lanes[1]}
      data-next-hit-ms={next?.hitMs}
      data-next-arrival-ms={next?.arrivalMs}
      data-next-target-id={next?.id}
    >
      <header className="drive-header" inert={dialogOpen && stillBeforeRun}>
        <button type="button" className="drive-back" onClick={() => run.back()}>
          ‹ 返回
        </button>
        <h1>节奏驾车</h1>
        {running && (
          <div className="drive-hud">
            <span className="drive-coins">
              <img src={coinImage} alt="" />
              金币 {summary.coins}
            </span>
            <span className="drive-hearts" role="img" aria-label={`剩余 ${livesLeft} 次机会`}>
              {Array.from({ length: MAX_COLLISIONS }, (_, i) => (
                <span key={i} className={i < livesLeft ? 'is-bright' : undefined}>
                  ♥
                </span>
              ))}
            </span>
            <span className="drive-seconds">{Math.floor(runMs / 1000)} 秒</span>
          </div>
        )}
        <button type="button" className="drive-settings-button" onClick={openDialog}>
          <GearIcon />
          设置
        </button>
      </header>

      {!running && (
        <DriveReadyScreen settings={settings} setSettings={setSettings} start={() => run.start()} openSettings={openDialog} inert={dialogOpen} />
      )}

      {running && (
        <main className="drive-run">
          <div className="drive-stage-bar">
            <span>{stage.title}</span>
            <div className="drive-progress">
              <div style={{ width: `${stage.percent}%` }} />
            </div>
            <small>{stage.caption}</small>
          </div>
          <div className="drive-run-info">
            <p className={`drive-goal${goal.reached ? ' is-reached' : ''}`}>
              {goal.reached ? '目标达成' : '本局目标'} {goal.label} · {Math.min(goal.current, goal.target)} / {goal.target}
            </p>
            {summary.streak >= 3 && <span className="drive-chain">连续收集 {summary.streak}</span>}
            {task === 'rhythm' && countdown === 0 && (
              <div className="drive-beat">
                <span>
                  {rapid ? '判断保持或跟鼓点换道' : '在换道线跟鼓点换道'} · {settings.bpm} BPM
                </span>
                <div className="drive-beat-bar" role="progressbar" aria-label="当前节拍进度" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(((runMs % beat) / beat) * 100)}>
                  <div style={{ width: `${((runMs % beat) / beat) * 100}%` }} />
                </div>
              </div>
            )}
          </div>
          <div className="drive-stage">
            <DriveScene snapshot={snapshot} config={settings} active={live} onCueShown={onCueShown} />
            {crashCount > 0 && <div key={crashCount} className="drive-crash-flash" aria-hidden="true" />}
            {countingDown && !paused && (
              <div className="drive-countdown" aria-live="polite">
                <small>准备出发</small>
                <strong key={countdown}>{countdown}</strong>
              </div>
            )}
            {!paused && feedback && (
              <p className="drive-feedback" role="status">
                {feedback}
              </p>
            )}
            {paused && !dialogOpen && (
              <PauseDialog
                heading="已暂停"
                reason="道路和计时已暂停。"
                choices={[
                  { label: '继续驾车', tone: 'primary', choose: () => setPaused(false) },
                  { label: '结束并保存成绩', choose: finishDriveRun },
                  { label: '设置', tone: 'ghost', choose: openDialog },
                ]}
              />
            )}
          </div>
          <footer className="drive-footer">
            <button type="button" className="drive-pause" disabled={countingDown} onClick={() => setPaused(!run.paused)}>
              {paused ? '▶ 继续' : 'Ⅱ 暂停'}
            </button>
            <div className="drive-tap-buttons">
              {mode === 'single' ? (
                <button type="button" className="drive-tap" disabled={!live} {...screenTap('left')}>
                  <HandIcon />
                  拍一下 · 换道
                </button>
              ) : (
                (['left', 'right'] as const).map((hand, i) => (
                  <button key={hand} type="button" className={`drive-tap drive-tap-${hand}`} disabled={!live} {...screenTap(hand)}>
                    <HandIcon />
                    {tapLabels[mode][i]}
                  </button>
                ))
              )}
            </div>
            <button type="button" className="drive-stop" disabled={countingDown} onClick={finishDriveRun}>
              ■ 结束训练
            </button>
          </footer>
        </main>
      )}

      {dialogOpen && <DriveSettingsDialog settings={settings} setSettings={setSettings} running={running} close={closeDialog} />}
    </div>
  );
}

export default RhythmDriveGame;
