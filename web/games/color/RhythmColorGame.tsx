// The colour-cue round on screen: its own audio clock and drum clicks, the cue
// grid, taps from screen, keys and wrist sensors handed to the session engine,
// verdicts with tones, pause, stalls, exit and the end of the round.
import {
  useCallback, useEffect, useRef, useState,
  type KeyboardEvent as ReactKeyboardEvent,
} from 'react';
import { createAudioContext } from '../../engine/audioContexts';
import { BeatLoop, SoundCursor, pageFrames, type ScheduledSound, type SoundWindow, type StallKind } from '../../engine/beatLoop';
import { loadWirelessButtonKey } from '../../engine/keyBindings';
import { leadInCountdown, leadInGain } from '../../engine/rhythmLeadIn';
import { scheduleClick } from '../../engine/rhythmAudio';
import { screenTapHandlers } from '../../engine/screenTap';
import { compensateTapTime } from '../../engine/tapTime';
import { useKeyboardTapInput } from '../../engine/useKeyboardTapInput';
import { useWristTapInput } from '../../engine/useWristTapInput';
import { isDesktopShell } from '../../host/bridge';
import { ColorMonster } from './ColorMonster';
import { isClockStall, readColorClock, skipStall, stallThresholdMs, type ColorClock } from './colorClock';
import {
  FEEDBACK_SHOWN_MS, colorFeedbackGlyph, colorFeedbackText, colorFeedbackTiming, colorRuleText, playColorFeedbackTone,
  refreshColorStreak, type ColorFeedback,
} from './colorFeedback';
import { colorAlternatesRules, colorById, colorLevelOf, colorTaskOf, normalizeColorSettings, type ColorSettings } from './colorModel';
import { randomColorSeed } from './colorRandom';
import { ColorSession, type ColorCue, type ColorHand, type ColorTrial } from './colorSession';
import { colorGoal } from './colorSummary';
import type { ColorVerdict } from './colorVerdicts';
import { BeatsCounter, LeadInCountdown } from '../../gameKit';
import { useDualWristTaps } from './useDualWristTaps';
import './RhythmColorGame.css';

export interface RhythmColorGameProps {
  config: ColorSettings;
  bpm: number;
  durationSeconds: number;
  soundMode: string;
  musicVolume: number;
  effectsVolume: number;
  cancel: () => void;
  finish: (trials: ColorTrial[], startedAt: string, elapsedMs: number, seed: number) => void;
}

type Phase = 'ready' | 'running' | 'paused' | 'finishing';

export const COLOR_STALL_ALERT = '画面短暂卡顿，练习已暂停。点击继续后接着练。';
export const COLOR_SOUND_ALERT = '声音未能启动，请再次点击开始。';
export const COLOR_CLOCK_ALERT = '节拍时钟停住了，练习已暂停。点击继续重试，或退出练习。';
export const COLOR_SENSOR_ALERT = '左右设备暂未连接，可先使用屏幕或按键练习。';
const FINISH_DELAY_MS = 650;
const LEAD_IN_BEATS = 3;

const taskTexts = {
  sync: '每拍跟着鼓点拍。',
  reaction: '毛球随机出现，看清后尽快判断，提前猜拍会记错。',
  react: '看到目标色，在鼓点上拍；其他颜色停一拍。',
  inhibit: '跟着鼓点拍，遇到目标色停一拍。',
};

interface RoundRefs {
  clock: ColorClock;
  /** The frames, sounds, stall watch and hold-back of the round, once it has a context. */
  loop: BeatLoop | null;
  /** The drum clicks: lead-in clicks -3..-1, then one per cue. */
  clicks: SoundCursor | null;
  started: boolean;
  lastFrameMs: number;
  startedAt: string;
  verdicts: Map<number, ColorVerdict>;
  resolvedStreak: number;
  busy: boolean;
  finished: boolean;
  feedbackId: number;
  finishTimer: ReturnType<typeof setTimeout> | undefined;
}

export function RhythmColorGame(props: RhythmColorGameProps) {
  const { bpm, durationSeconds, cancel } = props;
  const [round] = useState(() => {
    const config = normalizeColorSettings(props.config);
    const seed = config.replaySeed ?? randomColorSeed();
    const wristThroughHost = isDesktopShell() && loadWirelessButtonKey() === null;
    // A cue stays open after its slot as long as taps of the input in use may still be on their way (set by the loop).
    const session = new ColorSession(config, bpm, durationSeconds, seed, 0, true);
    return {
      config,
      seed,
      session,
      wristThroughHost,
      task: colorTaskOf(config),
      sideMode: config.input === 'sides' || config.level >= 9,
      level: colorLevelOf(config.level),
    };
  });
  const { config, session, task, sideMode } = round;
  const interval = session.intervalMs;

  const [phase, setPhaseState] = useState<Phase>('ready');
  const phaseRef = useRef<Phase>('ready');
  const [displayMs, setDisplayMs] = useState(Number.NEGATIVE_INFINITY);
  const [streak, setStreak] = useState(0);
  const [footer, setFooter] = useState<ColorFeedback | null>(null);
  const [cells, setCells] = useState<Array<ColorFeedback | null>>(() => Array(12).fill(null));
  const [trialCount, setTrialCount] = useState(0);
  const [exitConfirm, setExitConfirm] = useState(false);
  const [alert, setAlert] = useState('');
  const g = useRef<RoundRefs>({
    clock: { context: null, origin: 0, lastMs: Number.NEGATIVE_INFINITY },
    loop: null,
    clicks: null,
    started: false,
    lastFrameMs: 0,
    startedAt: '',
    verdicts: new Map(),
    resolvedStreak: 0,
    busy: false,
    finished: false,
    feedbackId: 0,
    finishTimer: undefined,
  });
  const latest = useRef(props);
  latest.current = props;

  const setPhase = useCallback((next: Phase) => {
    phaseRef.current = next;
    setPhaseState(next);
  }, []);

  const audio = () => g.current.clock.context as AudioContext | null;

  const showFeedback = (cue: ColorCue, kind: ColorVerdict, good: boolean, error?: number) => {
    const r = g.current;
    if (r.verdicts.get(cue.index) === kind) return;
    r.verdicts.set(cue.index, kind);
    const timing = colorFeedbackTiming(kind, error, Math.min(config.toleranceMs, 0.3 * interval));
    r.feedbackId += 1;
    const item: ColorFeedback = {
      beatIndex: cue.index,
      cell: cue.cell,
      kind,
      good,
      timing,
      text: colorFeedbackText(kind, timing),
      until: session.elapsedMs + FEEDBACK_SHOWN_MS,
      id: r.feedbackId,
    };
    setFooter(item);
    setCells((previous) => previous.map((old, cell) => (cell === cue.cell ? item : old)));
    setStreak(refreshColorStreak(r.resolvedStreak, r.verdicts, session.resolved));
    const context = audio();
    if (config.feedbackSound && context) {
      playColorFeedbackTone(context, good, latest.current.effectsVolume * (kind === 'held' ? 0.55 : 1));
    }
  };

  const applyTrials = (trials: ColorTrial[]) => {
    const r = g.current;
    for (const trial of trials) {
      r.resolvedStreak = trial.correct ? r.resolvedStreak + 1 : 0;
      const kind: ColorVerdict = trial.feedbackKind ?? (trial.correct ? (trial.shouldRespond ? 'hit' : 'held') : 'miss');
      const cue = session.cue(trial.beatIndex);
      if (cue) showFeedback(cue, kind, trial.correct, trial.timingTask === 'rhythm' ? trial.timingErrorMs : undefined);
      for (const index of r.verdicts.keys()) if (index < trial.beatIndex - 12) r.verdicts.delete(index);
    }
    if (trials.length > 0) setTrialCount(session.trials.length);
    setStreak(refreshColorStreak(r.resolvedStreak, r.verdicts, session.resolved));
  };

  const pause = () => {
    const r = g.current;
    if (phaseRef.current !== 'running' || r.busy || r.finished) return;
    setPhase('paused');
    const loop = r.loop;
    if (!loop) return;
    r.busy = true;
    void loop.pause().finally(() => {
      r.busy = false;
    });
  };

  /** Audio time of drum click i: the lead-in clicks (-3..-1) and the cues' beats, 0.65 into each slot. */
  const clickTime = (i: number): number | undefined => {
    if (task === 'reaction' || (i + 1) * interval > session.durationMs + 0.001) return undefined;
    return g.current.clock.origin + ((i + 0.65) * interval) / 1000;
  };

  const clicks = (window: SoundWindow): ScheduledSound[] => {
    const r = g.current;
    const context = audio();
    if (!context || !r.clicks) return [];
    const { soundMode, musicVolume } = latest.current;
    return r.clicks.take(window).map((i) => {
      const time = clickTime(i) as number;
      return { time, nodes: scheduleClick(context, soundMode, time, context.destination, i < 0 ? musicVolume * leadInGain : musicVolume) };
    });
  };

  const stall = (kind: StallKind) => {
    const r = g.current;
    if (kind !== 'frames') {
      setAlert(COLOR_CLOCK_ALERT);
      pause();
      return;
    }
    // Frames that stood while the beat ran on: the round skips the stretch and waits for the player.
    const reading = readColorClock(r.clock);
    if (!isClockStall(reading, r.lastFrameMs, interval)) return;
    skipStall(r.clock, reading, r.lastFrameMs);
    r.loop?.stopSounds();
    r.clicks?.rewindTo(Math.floor(r.lastFrameMs / interval));
    setAlert(COLOR_STALL_ALERT);
    pause();
  };

  const finishRound = () => {
    const r = g.current;
    if (r.finished || !r.started) return;
    let at: number;
    if (phaseRef.current === 'paused') at = r.lastFrameMs;
    else {
      if (r.loop?.framesStalled()) return;
      at = readColorClock(r.clock);
    }
    applyTrials(session.advance(at));
    r.finished = true;
    r.loop?.stop();
    setPhase('finishing');
    audio()?.suspend().catch(() => undefined);
    r.finishTimer = setTimeout(() => {
      r.finishTimer = undefined;
      const elapsed = Math.min(Math.max(0, session.elapsedMs), session.durationMs);
      latest.current.finish([...session.trials], r.startedAt, elapsed, round.seed);
    }, FINISH_DELAY_MS);
  };

  const frame = (now: number, judgedTo: number) => {
    const r = g.current;
    if (phaseRef.current !== 'running' || r.finished) return;
    const reading = readColorClock(r.clock, now);
    r.lastFrameMs = Math.max(0, reading);
    // A cue is judged once every tap that could be its own has surely arrived.
    session.settleMs = now - judgedTo;
    applyTrials(session.advance(reading));
    // A go cue left untapped shows its miss once its window is surely over, not at its slot's end.
    for (const missed of session.missesDue(reading - session.settleMs)) showFeedback(missed, 'miss', false);
    setDisplayMs(reading);
    // Cues are made two ahead of the current one.
    const current = Math.max(0, Math.floor(reading / interval));
    for (let index = current; index <= current + 2; index += 1) session.cue(index);
    if (reading >= session.durationMs + session.settleMs) finishRound();
  };

  const makeLoop = () => new BeatLoop(pageFrames, {
    frame: ({ now, judgedTo }) => fns.current.frame(now, judgedTo),
    sounds: (window) => fns.current.clicks(window),
    stall: (kind) => fns.current.stall(kind),
  }, { clock: 'audio', maxFrameGapMs: stallThresholdMs(interval), wristLive: round.wristThroughHost });

  const start = async () => {
    const r = g.current;
    if (r.busy || r.finished) return;
    r.busy = true;
    try {
      let context = audio();
      if (!context) {
        context = createAudioContext();
        if (!context) throw new Error('no audio');
        r.clock.context = context;
      }
      r.loop ??= makeLoop();
      if (!r.started) {
        await context.resume();
        const beat = interval / 1000;
        const leadIn = task === 'reaction' ? 0 : LEAD_IN_BEATS;
        r.clock.origin = context.currentTime + 0.4 + leadIn * beat;
        r.clicks = new SoundCursor(clickTime, -leadIn);
        r.started = true;
        r.startedAt = new Date().toISOString();
        setAlert('');
        setPhase('running');
        r.loop.start(context);
      } else {
        if (!(await r.loop.resume())) throw new Error('no sound');
        setAlert('');
        setPhase('running');
      }
    } catch {
      setAlert(COLOR_SOUND_ALERT);
    } finally {
      r.busy = false;
    }
  };

  const handleTap = (hand: ColorHand, pageTime?: number, source = 'screen', latencyMs?: number | null) => {
    const r = g.current;
    const loop = r.loop;
    loop?.noteTap(source === 'wrist' ? 'wrist' : 'screen', latencyMs);
    if (!loop || phaseRef.current !== 'running' || r.finished || audio()?.state !== 'running') return;
    if (loop.framesStalled()) return;
    session.settleMs = loop.holdBackMs;
    const now = performance.now();
    const reading = readColorClock(r.clock, now);
    const tapPage = pageTime ?? compensateTapTime(now, 'screen');
    const roundTime = reading - Math.max(0, now - tapPage);
    applyTrials(session.advance(roundTime));
    const result = session.tap(roundTime, hand, source);
    if (result) {
      showFeedback(result.cue, result.kind, result.correct, result.cue.timingTask === 'rhythm' ? result.timingErrorMs : undefined);
    }
  };

  const leave = () => {
    if (phaseRef.current === 'finishing') return;
    if (!g.current.started) {
      cancel();
      return;
    }
    pause();
    setExitConfirm(true);
  };

  const fns = useRef({ frame, clicks, stall, pause, handleTap });
  fns.current = { frame, clicks, stall, pause, handleTap };

  // Pause on Escape, on losing focus and when the page is hidden.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && phaseRef.current === 'running') {
        event.preventDefault();
        fns.current.pause();
      }
    };
    const onBlur = () => fns.current.pause();
    const onVisibility = () => {
      if (document.hidden) fns.current.pause();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);

  // The round ends with the component: no late finish, no sound left behind.
  useEffect(() => {
    const r = g.current;
    return () => {
      if (r.finishTimer !== undefined) clearTimeout(r.finishTimer);
      r.loop?.dispose();
      const context = r.clock.context as AudioContext | null;
      context?.close().catch(() => undefined);
    };
  }, []);

  const running = phase === 'running';
  useKeyboardTapInput({
    enabled: running,
    mode: sideMode ? 'dual' : 'single',
    eventTiming: true,
    onTap: (hand, time) => fns.current.handleTap(hand, time),
  });
  useWristTapInput({
    enabled: running && !sideMode,
    onTap: (time, meta) => fns.current.handleTap('left', time, 'wrist', meta.inputLatencyMs),
  });
  useDualWristTaps({
    active: sideMode && round.wristThroughHost,
    onTap: (hand, time, latencyMs) => fns.current.handleTap(hand, time, 'wrist', latencyMs),
    onUnavailable: () => setAlert(COLOR_SENSOR_ALERT),
  });

  // The current cue, and when it is on screen.
  const total = session.cueCount;
  const timeIndex = Number.isFinite(displayMs) ? Math.floor(displayMs / interval) : 0;
  const currentIndex = Math.max(0, Math.min(timeIndex, Number.isFinite(total) ? total - 1 : timeIndex));
  const cue = session.cue(currentIndex);
  const onScreen =
    phase !== 'ready' && cue !== undefined && displayMs >= cue.onsetMs && displayMs < cue.endMs && displayMs < session.durationMs;

  // Reaction times count from the first frame that showed the monster.
  useEffect(() => {
    if (phaseRef.current !== 'running' || !(displayMs >= 0) || !cue || !onScreen) return;
    session.markPresented(cue.index, readColorClock(g.current.clock));
  }, [displayMs, cue, onScreen, session]);

  const dialogRef = useRef<HTMLDivElement>(null);
  const dialogOpen = phase === 'ready' || phase === 'paused';
  useEffect(() => {
    if (!dialogOpen) return;
    dialogRef.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [dialogOpen, exitConfirm]);

  const trapTab = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Tab') return;
    const buttons = [...(dialogRef.current?.querySelectorAll<HTMLButtonElement>('button:not(:disabled)') ?? [])];
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : at === buttons.length - 1 ? 0 : at + 1;
    event.preventDefault();
    buttons[next].focus();
  };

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

  return (
    <section className={`color-game ${ruleCue?.mode ?? config.mode}`} aria-label="毛球节拍练习界面">
      <header className="color-game-header">
        <button type="button" className="color-game-exit" onClick={leave} disabled={phase === 'finishing'}>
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

      {dialogOpen && (
        <div className="color-game-backdrop">
          <div
            ref={dialogRef}
            className="color-game-dialog"
            role="dialog"
            aria-modal="true"
            aria-label={exitConfirm ? '结束本轮练习' : phase === 'paused' ? '练习已暂停' : '开始练习'}
            onKeyDown={trapTab}
          >
            <p className="color-game-caption">
              第 {config.level} 关 · {round.level.name}
            </p>
            {exitConfirm ? (
              <>
                <h2>结束本轮练习？</h2>
                <p>可以保存已完成的拍次，也可以继续练习。</p>
              </>
            ) : phase === 'paused' ? (
              <>
                <h2>练习已暂停</h2>
                <p>时间和鼓点已暂停，继续后接着当前拍。</p>
              </>
            ) : (
              <>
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
              </>
            )}
            <div className="color-game-dialog-buttons">
              <button
                type="button"
                className="primary"
                onClick={() => {
                  setExitConfirm(false);
                  void start();
                }}
              >
                {phase === 'ready' ? '开始练习' : '继续练习'}
              </button>
              {phase === 'paused' && trialCount > 0 && (
                <button type="button" onClick={finishRound}>
                  结束并保存成绩
                </button>
              )}
              <button type="button" onClick={cancel}>
                {phase === 'ready' ? '返回设置' : '放弃本轮，返回设置'}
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

/** The nearer coming target or rule change, when it is at most four cues away. */
function comingChange(session: ColorSession, current: number): { cue: ColorCue; steps: number } | null {
  const candidates: number[] = [];
  const every = session.switchInterval;
  if (every > 0) candidates.push((Math.floor(current / every) + 1) * every);
  if (colorAlternatesRules(session.config)) candidates.push((Math.floor(current / 16) + 1) * 16);
  if (candidates.length === 0) return null;
  const next = Math.min(...candidates);
  const steps = next - current;
  if (steps > 4) return null;
  const cue = session.cue(next);
  return cue ? { cue, steps } : null;
}
