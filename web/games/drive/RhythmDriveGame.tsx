// The rhythm drive game on screen: its setup screens, then one run with a
// lead-in, a clock of active driving time, the metronome, taps from every
// input handed to the session engine, feedback, pause and the run's end.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { screenTapHandlers } from '../../engine/screenTap';
import { createAudioContext } from '../../engine/audioContexts';
import { BeatLoop, SoundCursor, pageFrames, type BeatFrame, type ScheduledSound, type SoundWindow } from '../../engine/beatLoop';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import { useWristTapInput, wristTapsLive } from '../../engine/useWristTapInput';
import { isDesktopShell } from '../../host/bridge';
import { DriveReadyScreen } from './DriveReadyScreen';
import { DriveScene } from './DriveScene';
import { DriveSettingsDialog } from './DriveSettingsDialog';
import { coinSvg, svgDataUrl } from './driveArt';
import { DRIVE_FEEDBACK_MS, DRIVE_SENSOR_UNAVAILABLE, driveRefusedTapHint, driveTrialFeedback } from './driveFeedback';
import {
  driveBeatMs, driveCountdown, driveLeadInMs, drivePublishEveryMs, driveStageBar, driveStallLimitMs,
} from './driveRunHud';
import {
  driveIsRapidChallenge, driveLevelAt, driveProgress, driveTaskOf, normalizeDriveSettings, randomDriveSeed, type DriveSettings,
} from './driveSettings';
import { loadDriveSettings, saveDriveSettings } from './driveSettingsStorage';
import {
  DriveSession, MAX_COLLISIONS, emptyDriveSnapshot, type DriveHand, type DriveSnapshot, type DriveTapMeta, type DriveTrial,
} from './driveSession';
import { DRIVE_CLICK_GAIN, DRIVE_LEAD_IN_GAIN, drivePageToAudioTime, playDriveSound, scheduleDriveClick } from './driveSound';
import { driveGoalPlan, driveGoalProgress, driveSummary } from './driveSummary';
import { useDrivePairTaps } from './useDrivePairTaps';
import './RhythmDriveGame.css';

export interface DriveRunStats {
  elapsedMs: number;
  totalTaps: number;
  distance: number;
  endReason: 'collisions' | 'completed' | 'stopped';
  maxLevel: number;
}

export interface RhythmDriveGameProps {
  cancel: () => void;
  finish: (trials: DriveTrial[], startedAt: string, settings: DriveSettings, stats: DriveRunStats) => void;
  /** The settings of a record to replay, seed included. */
  initialConfig?: object;
}

interface RunRefs {
  session: DriveSession | null;
  activeMs: number;
  lastFrameAt: number;
  runStartAt: number;
  startedAt: string;
  /** Frames, clicks, the stall watch and the hold-back of the run. */
  loop: BeatLoop | null;
  /** The clicks of the rhythm task: lead-in clicks -3..-1, then one per beat of run time. */
  clicks: SoundCursor | null;
  pausedAt: number;
  finished: boolean;
  running: boolean;
  paused: boolean;
  dialogOpen: boolean;
  pauseBeforeDialog: boolean;
  countdown: number;
  audio: AudioContext | null;
  feedbackTimer: ReturnType<typeof setTimeout> | undefined;
  reacted: number;
  lastPublish: number;
}

/** Page time of run time 0: the end of the lead-in, or where the run clock places it while driving. */
function runZeroAt(g: RunRefs): number {
  return g.runStartAt !== 0 ? g.runStartAt : g.lastFrameAt - g.activeMs;
}

function initialSettings(initialConfig: object | undefined): DriveSettings {
  if (initialConfig) return normalizeDriveSettings(initialConfig);
  const stored = loadDriveSettings();
  return stored.route === 'random' ? { ...stored, seed: randomDriveSeed() } : stored;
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

export function RhythmDriveGame({ cancel, finish, initialConfig }: RhythmDriveGameProps) {
  const [settings, setSettings] = useState(() => initialSettings(initialConfig));
  const [running, setRunning] = useState(false);
  const [paused, setPausedState] = useState(false);
  const [dialogOpen, setDialogState] = useState(false);
  const [countdown, setCountdownState] = useState(0);
  const [snapshot, setSnapshot] = useState<DriveSnapshot>(emptyDriveSnapshot);
  const [crashCount, setCrashCount] = useState(0);
  const [feedback, setFeedback] = useState('');
  const r = useRef<RunRefs>({
    session: null,
    activeMs: 0,
    lastFrameAt: 0,
    runStartAt: 0,
    startedAt: '',
    loop: null,
    clicks: null,
    pausedAt: 0,
    finished: false,
    running: false,
    paused: false,
    dialogOpen: false,
    pauseBeforeDialog: false,
    countdown: 0,
    audio: null,
    feedbackTimer: undefined,
    reacted: 0,
    lastPublish: Number.NEGATIVE_INFINITY,
  });
  const latest = useRef({ finish, cancel });
  latest.current = { finish, cancel };

  const setCountdown = useCallback((value: number) => {
    r.current.countdown = value;
    setCountdownState(value);
  }, []);

  const setPaused = useCallback((next: boolean) => {
    const g = r.current;
    const now = performance.now();
    if (next && !g.paused) {
      g.pausedAt = now;
      // The clicks stop with the run; those not yet heard are placed again after the pause.
      void g.loop?.pause();
      const session = g.session;
      if (session && g.clicks) g.clicks.rewindTo(Math.ceil((now - runZeroAt(g)) / driveBeatMs(session.config)));
    } else if (!next && g.paused) {
      // A pause during the lead-in lengthens it rather than eating it.
      if (g.runStartAt !== 0) g.runStartAt += now - g.pausedAt;
      g.lastFrameAt = now;
      void g.loop?.resume();
    }
    g.paused = next;
    setPausedState(next);
  }, []);

  const finishDriveRun = useCallback(() => {
    const g = r.current;
    const session = g.session;
    if (g.finished || !session) return;
    g.finished = true;
    g.loop?.dispose();
    session.finish(g.activeMs);
    const end = session.endedAtMs ?? g.activeMs;
    const config = session.config;
    latest.current.finish([...session.trials], g.startedAt, { ...config }, {
      elapsedMs: end,
      totalTaps: session.totalTaps,
      distance: Math.round(driveProgress(config, end) * 100),
      endReason: session.endReason ?? 'stopped',
      maxLevel: driveLevelAt(config, end),
    });
  }, []);

  /** Feedback for every newly judged target; each restarts the clearing timer. */
  const react = useCallback((session: DriveSession, trials: DriveTrial[]) => {
    const g = r.current;
    const rapid = driveIsRapidChallenge(session.config);
    const task = driveTaskOf(session.config);
    for (let i = g.reacted; i < trials.length; i += 1) {
      const { streak } = driveSummary(trials.slice(0, i + 1));
      const result = driveTrialFeedback(trials[i], { task, rapid, collisions: session.collisions, streak });
      clearTimeout(g.feedbackTimer);
      g.feedbackTimer = setTimeout(() => setFeedback(''), DRIVE_FEEDBACK_MS);
      if (result.text !== undefined) setFeedback(result.text);
      if (result.sound) playDriveSound(g.audio, result.sound);
      if (result.crash) setCrashCount((n) => n + 1);
    }
    g.reacted = trials.length;
  }, []);

  const frame = useCallback(({ now, gapMs, judgedTo }: BeatFrame) => {
    const g = r.current;
    const session = g.session;
    if (!session || g.finished || g.paused) return;
    const config = session.config;
    if (g.runStartAt !== 0 && now < g.runStartAt) {
      const count = driveCountdown(config, now, g.runStartAt);
      if (count !== g.countdown) setCountdown(count);
      return;
    }
    let counted = gapMs;
    if (g.runStartAt !== 0) {
      // Run time starts at the end of the lead-in, not at the previous frame.
      counted = Math.min(gapMs, now - g.runStartAt);
      g.runStartAt = 0;
      g.startedAt = new Date().toISOString();
      setCountdown(0);
    }
    g.activeMs += counted;
    g.lastFrameAt = now;
    // A target is judged once every tap that could be its own has surely arrived.
    session.settleMs = now - judgedTo;
    const snap = session.advance(g.activeMs);
    if (snap.trials.length > g.reacted) react(session, snap.trials);
    if (now - g.lastPublish > drivePublishEveryMs(config) || session.ended) {
      g.lastPublish = now;
      setSnapshot({ ...snap, trials: [...snap.trials] });
    }
    if (session.ended) finishDriveRun();
  }, [finishDriveRun, react, setCountdown]);

  /** The metronome's clicks due within the window, on the run clock. */
  const clicks = useCallback((window: SoundWindow, frame: BeatFrame | null): ScheduledSound[] => {
    const g = r.current;
    const audio = g.audio;
    const mapping = frame?.clock ?? g.loop?.readClock() ?? null;
    if (!audio || !mapping || !g.clicks || !g.session || g.paused) return [];
    const now = frame?.now ?? performance.now();
    const zero = runZeroAt(g);
    const beat = driveBeatMs(g.session.config);
    const due = g.clicks.take({ from: mapping.toPage(window.from) - zero, until: mapping.toPage(window.until) - zero });
    return due.map((k) => {
      const at = drivePageToAudioTime(audio, zero + k * beat, now);
      return { time: at, nodes: [scheduleDriveClick(audio, at, k < 0 ? DRIVE_LEAD_IN_GAIN : DRIVE_CLICK_GAIN)] };
    });
  }, []);

  const driving = () => r.current.running && r.current.runStartAt === 0;

  const startDriveRun = () => {
    const g = r.current;
    const s = normalizeDriveSettings(settings);
    saveDriveSettings(s);
    setSettings(s);
    g.session = new DriveSession(s);
    g.finished = false;
    g.activeMs = 0;
    g.reacted = 0;
    const now = performance.now();
    const lead = driveLeadInMs(s);
    g.runStartAt = now + lead;
    g.startedAt = new Date(Date.now() + lead).toISOString();
    g.lastFrameAt = now;
    g.lastPublish = Number.NEGATIVE_INFINITY;
    setSnapshot(emptyDriveSnapshot);
    setCountdown(3);
    g.running = true;
    setRunning(true);
    g.paused = false;
    setPausedState(false);
    setFeedback('');
    g.dialogOpen = false;
    setDialogState(false);
    if (!g.audio) g.audio = createAudioContext();
    g.audio?.resume().catch(() => undefined);
    const beat = driveBeatMs(s);
    g.clicks = driveTaskOf(s) === 'rhythm' ? new SoundCursor((k) => k * beat, -3) : null;
    g.loop?.dispose();
    // The run keeps page time; its audio only sounds, and a long frame gap is not driven.
    g.loop = new BeatLoop(pageFrames, {
      frame: (f) => fns.current.frame(f),
      sounds: (window, f) => fns.current.clicks(window, f),
      stall: () => {
        if (driving() && !r.current.finished) setPaused(true);
      },
    }, {
      clock: 'page',
      maxFrameGapMs: driveStallLimitMs(s),
      wristLive: s.mode === 'single' ? wristTapsLive() : (s.mode === 'hands' || s.mode === 'dual') && isDesktopShell(),
    });
    g.loop.start(g.audio);
  };

  const fns = useRef({ frame, clicks });
  fns.current = { frame, clicks };

  const handleDriveTap = useCallback((hand: DriveHand, meta?: DriveTapMeta, pageTime = performance.now()) => {
    const g = r.current;
    const session = g.session;
    g.loop?.noteTap(meta ? 'wrist' : 'screen', meta?.latencyMs);
    if (!session || !g.running || g.paused || g.finished) return;
    const now = performance.now();
    if (g.runStartAt !== 0 && now < g.runStartAt) return;
    const runTime = g.runStartAt !== 0 ? Math.max(0, pageTime - g.runStartAt) : Math.max(0, g.activeMs + pageTime - g.lastFrameAt);
    const accepted = session.tap(hand, runTime, meta);
    // The hint stays until the next judged target clears it or replaces it.
    if (accepted === false) setFeedback(driveRefusedTapHint(driveIsRapidChallenge(session.config)));
    playDriveSound(g.audio, 'tap');
  }, []);

  const openDialog = () => {
    const g = r.current;
    g.pauseBeforeDialog = g.paused;
    g.dialogOpen = true;
    setDialogState(true);
    if (g.running) setPaused(true);
  };

  const closeDialog = useCallback(() => {
    const g = r.current;
    if (!g.dialogOpen) return;
    g.dialogOpen = false;
    setDialogState(false);
    if (g.running) setPaused(g.pauseBeforeDialog);
  }, [setPaused]);


  const back = () => {
    if (driving()) finishDriveRun();
    else latest.current.cancel();
  };

  // Escape, focus loss and a hidden page.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const g = r.current;
      if (g.dialogOpen) closeDialog();
      else if (g.running && !g.finished) setPaused(!g.paused);
    };
    const pauseRun = () => {
      const g = r.current;
      if (g.running && !g.finished) setPaused(true);
    };
    const onVisibility = () => {
      if (document.hidden) pauseRun();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', pauseRun);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', pauseRun);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [closeDialog, setPaused]);

  useEffect(() => {
    const g = r.current;
    return () => {
      g.finished = true;
      clearTimeout(g.feedbackTimer);
      g.loop?.dispose();
      g.audio?.close().catch(() => undefined);
    };
  }, []);

  const live = running && !paused && !dialogOpen && countdown === 0;
  const mode = settings.mode;
  useKeyboardTapInput({
    enabled: live,
    mode: mode === 'single' ? 'single' : 'dual',
    eventTiming: true,
    compensateAudio: false,
    onTap: (hand, time) => handleDriveTap(hand, undefined, time),
  });
  useWristTapInput({
    enabled: live && mode === 'single',
    compensateAudio: false,
    onTap: (time, meta) => handleDriveTap('left', { latencyMs: meta.inputLatencyMs, deviceName: meta.inputDeviceName }, time),
  });
  useDrivePairTaps({
    active: live && (mode === 'hands' || mode === 'dual'),
    onTap: (hand, time, meta) => handleDriveTap(hand, meta, time),
    onUnavailable: () => setFeedback(DRIVE_SENSOR_UNAVAILABLE),
  });

  const screenTap = (hand: DriveHand) => screenTapHandlers<HTMLButtonElement>((time, event) => {
    event.stopPropagation();
    handleDriveTap(hand, undefined, time);
  });

  const onCueShown = useCallback((id: string) => {
    const g = r.current;
    if (!g.session) return undefined;
    const runTime = Math.max(g.activeMs, g.activeMs + performance.now() - g.lastFrameAt);
    return g.session.markCueShown(id, runTime);
  }, []);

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
        <button type="button" className="drive-back" onClick={back}>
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
        <DriveReadyScreen settings={settings} setSettings={setSettings} start={startDriveRun} openSettings={openDialog} inert={dialogOpen} />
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
              <div className="drive-pause-panel" role="dialog" aria-label="已暂停">
                <h2>已暂停</h2>
                <p>道路和计时已暂停。</p>
                <button type="button" onClick={() => setPaused(false)}>
                  继续驾车
                </button>
                <button type="button" onClick={finishDriveRun}>
                  结束并保存成绩
                </button>
              </div>
            )}
          </div>
          <footer className="drive-footer">
            <button type="button" className="drive-pause" disabled={countingDown} onClick={() => setPaused(!r.current.paused)}>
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
