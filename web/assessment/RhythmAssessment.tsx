// The beat assessment runner: the ready page with input and volume choices,
// then the full-window count-in and 60-second run.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { pictureUrl } from '../gameKit/taskPictures';
import appIcon from '../assets/images/rhythm-app-icon.svg';
import { BleWristPicker } from '../engine/BleWristPicker';
import { NoSoundNotice } from '../engine/NoSoundNotice';
import { RhythmPedalSettings } from '../engine/RhythmPedalSettings';
import { WirelessButtonSettings } from '../engine/WirelessButtonSettings';
import type { SoundMode } from '../engine/audioVolumes';
import { NO_SOUND_ASSESSMENT } from '../engine/soundOutput';
import { previewSoundMode } from '../engine/soundPreview';
import { compensateTapTime, normalizeEventTimestamp } from '../engine/tapTime';
import type { Transport } from '../engine/wristTap';
import type { Participant } from '../records/trainingTypes';
import { isDesktopShell } from '../host/bridge';
import { isAssessmentInputMode, type AssessmentInputMode, type RhythmAssessmentData } from './assessmentProtocol';
import type { AssessmentRecord } from './assessmentRecord';
import { runnerMessages } from './runnerTexts';
import { useAssessmentRunner } from './useAssessmentRunner';
import './RhythmAssessment.css';

export interface RhythmAssessmentProps {
  participant: Participant;
  soundMode: SoundMode | string;
  /** Music volume of the audio settings, 0..300 percent. */
  volume: number;
  initialAssessment?: Partial<RhythmAssessmentData> | null;
  onComplete: (record: AssessmentRecord) => void;
  onCancel: () => void;
}

const RING_RADIUS = 180;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

export default function RhythmAssessment(props: RhythmAssessmentProps) {
  const { participant, soundMode, initialAssessment, onCancel } = props;
  const desktop = isDesktopShell();
  const [inputMode, setInputMode] = useState<AssessmentInputMode>(() =>
    isAssessmentInputMode(initialAssessment?.inputMode) ? initialAssessment.inputMode : 'keyboard');
  const [transport, setTransport] = useState<Transport>(() =>
    initialAssessment?.inputTransport === 'usb' ? 'usb' : 'bluetooth');
  const [volume, setVolume] = useState(() => (props.volume > 0 ? props.volume : 100));
  const [settingsOpen, setSettingsOpen] = useState(false);
  const panelRef = useRef<HTMLDetailsElement>(null);
  const summaryRef = useRef<HTMLElement>(null);
  const stageRef = useRef<HTMLButtonElement>(null);
  const volumeId = useId();

  const runner = useAssessmentRunner({
    participantId: participant.id,
    soundMode,
    volume,
    inputMode,
    transport,
    initialAssessment,
    onComplete: props.onComplete,
  });
  const { phase, preparing, wristConnected } = runner;
  const wristMode = inputMode === 'wrist';
  const screenMode = inputMode === 'screen';

  useEffect(() => {
    if (!settingsOpen) return undefined;
    const onPointer = (event: globalThis.PointerEvent) => {
      if (panelRef.current && !panelRef.current.contains(event.target as Node)) setSettingsOpen(false);
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      setSettingsOpen(false);
      summaryRef.current?.focus();
    };
    document.addEventListener('pointerdown', onPointer);
    window.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      window.removeEventListener('keydown', onKey);
    };
  }, [settingsOpen]);

  useEffect(() => {
    if (phase !== 'ready' && screenMode) stageRef.current?.focus();
  }, [phase, screenMode]);

  const start = () => {
    setSettingsOpen(false);
    void runner.startAssessment();
  };

  if (phase !== 'ready') {
    const onStagePointer = (event: PointerEvent<HTMLButtonElement>) => {
      if (!screenMode) return;
      runner.recordAssessmentTap('screen', normalizeEventTimestamp(event.timeStamp));
    };
    const onStageKey = (event: KeyboardEvent<HTMLButtonElement>) => {
      if (event.key !== ' ' && event.key !== 'Enter') return;
      event.preventDefault();
      if (!screenMode || event.repeat) return;
      runner.recordAssessmentTap('screen', compensateTapTime(normalizeEventTimestamp(event.timeStamp), 'button'));
    };
    return (
      <div className="rasr">
        <header className="rasr-top">
          <div>
            <h1 className="rasr-name">{participant.name}</h1>
            <p className="rasr-title">节拍评估</p>
          </div>
          <button type="button" className="rasr-end" onClick={runner.endAssessment}>
            {phase === 'countdown' ? '取消' : '结束评估'}
          </button>
        </header>
        <button
          type="button"
          ref={stageRef}
          className={`rasr-stage${screenMode ? ' is-screen' : ''}`}
          aria-label="评估拍击"
          tabIndex={screenMode ? 0 : -1}
          // Outside screen mode the stage must not take the focus from a click.
          onMouseDown={(event) => {
            if (!screenMode) event.preventDefault();
          }}
          onPointerDown={onStagePointer}
          onKeyDown={onStageKey}
        >
          <svg className="rasr-ring" viewBox="0 0 400 400" aria-hidden="true">
            <circle cx="200" cy="200" r={RING_RADIUS} className="rasr-ring-track" />
            <circle
              cx="200" cy="200" r={RING_RADIUS} className="rasr-ring-arc" transform="rotate(-90 200 200)"
              strokeDasharray={RING_LENGTH} strokeDashoffset={RING_LENGTH * (1 - runner.progress)}
            />
          </svg>
          <span className="rasr-center">
            {phase === 'countdown' ? (
              <>
                <span className="rasr-count">{runner.countIn}</span>
                <span className="rasr-hint">先听节拍</span>
              </>
            ) : (
              <>
                <span className="rasr-cue">跟着鼓声拍</span>
                <span className="rasr-hint">{screenMode ? '点这里，一拍一次' : '一拍一次'}</span>
              </>
            )}
          </span>
        </button>
      </div>
    );
  }

  const illustration = pictureUrl('rhythm-assessment-brain');
  return (
    <div className="rhythm-assessment-page">
      <header className="rhythm-assessment-header">
        <span className="rhythm-assessment-brand"><img className="rhythm-assessment-mark" src={appIcon} alt="" />Tempovia</span>
        <div className="rhythm-assessment-tools">
          <button type="button" className="rhythm-assessment-back" onClick={onCancel}>返回训练场景</button>
          <button type="button" onClick={() => void previewSoundMode(soundMode as SoundMode, volume)}>试听</button>
          <details
            ref={panelRef}
            className="rhythm-assessment-settings"
            open={settingsOpen}
            onToggle={(event) => setSettingsOpen(event.currentTarget.open)}
          >
            <summary ref={summaryRef}>更多设置</summary>
            <div className="rhythm-assessment-panel cv-card">
              <label className="rhythm-assessment-field">
                <span>本次使用的输入方式</span>
                <select
                  className="cv-select"
                  aria-label="评估输入方式"
                  value={inputMode}
                  disabled={preparing}
                  onChange={(event) => setInputMode(event.target.value as AssessmentInputMode)}
                >
                  <option value="keyboard">键盘／无线按钮／脚踏板</option>
                  <option value="screen">屏幕拍击</option>
                  <option value="wrist" disabled={!desktop}>{desktop ? '腕部传感器' : '腕部传感器（需桌面 App）'}</option>
                </select>
              </label>
              {inputMode === 'keyboard' && settingsOpen && (
                <div className="rhythm-assessment-devices">
                  <WirelessButtonSettings />
                  <RhythmPedalSettings />
                </div>
              )}
              {wristMode && (
                <>
                  <label className="rhythm-assessment-field">
                    <span>腕带连接方式</span>
                    <select
                      className="cv-select"
                      aria-label="腕带连接方式"
                      value={transport}
                      disabled={preparing}
                      onChange={(event) => setTransport(event.target.value as Transport)}
                    >
                      <option value="bluetooth">蓝牙腕带</option>
                      <option value="usb">USB 腕带</option>
                    </select>
                  </label>
                  {transport === 'bluetooth' && <BleWristPicker />}
                </>
              )}
              <div className="rhythm-assessment-field">
                <label htmlFor={volumeId}>本轮节拍音量 </label>
                <input
                  id={volumeId} type="range" min={20} max={300} step={10} value={volume}
                  onChange={(event) => setVolume(Number(event.target.value))}
                />
                <span className="rhythm-assessment-volume">{volume}%</span>
              </div>
            </div>
          </details>
        </div>
      </header>
      <main className="rhythm-assessment-main">
        {illustration && <img className="rhythm-assessment-art" src={illustration} alt="" />}
        <h1 className="rhythm-assessment-title">节拍评估</h1>
        <p className="rhythm-assessment-who">当前用户：{participant.name}</p>
        <button
          type="button"
          className="rhythm-assessment-start"
          disabled={preparing || (wristMode && !wristConnected)}
          onClick={start}
        >
          {preparing ? '正在准备…' : '开始评估'}
        </button>
        <NoSoundNotice text={NO_SOUND_ASSESSMENT} />
        {runner.message && (
          <p className={`rhythm-assessment-message${runner.message === runnerMessages.userEnded ? ' notice' : ''}`} role="alert">
            {runner.message}
          </p>
        )}
      </main>
      {wristMode && !wristConnected && (
        <footer className="rhythm-assessment-footer cv-card">
          <span role="status">{transport === 'usb' ? runner.usbError || runnerMessages.usbMissing : '腕带未连接'}</span>
          <button
            type="button"
            onClick={() => {
              setSettingsOpen(true);
              if (transport === 'usb') runner.connectUsb();
            }}
          >
            连接设备
          </button>
        </footer>
      )}
    </div>
  );
}

export { RhythmAssessment };
