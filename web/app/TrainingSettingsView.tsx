import { useState, type ReactNode, type SetStateAction } from 'react';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import { DualSensorPicker } from '../engine/DualSensorPicker';
import { NoSoundNotice } from '../engine/NoSoundNotice';
import { useEscapeKey } from './useEscapeKey';
import { NO_SOUND_ROUND } from '../engine/soundOutput';
import { dispatchInputCaptureStart } from '../engine/inputCapture';
import { loadMusicLayersEnabled, saveMusicLayersEnabled } from '../engine/musicLayers';
import { RhythmPedalSettings } from '../engine/RhythmPedalSettings';
import { soundModeOptions } from '../engine/rhythmAudio';
import { perfectWindowMs } from '../engine/rhythmTiming';
import { previewSoundMode } from '../engine/soundPreview';
import { WirelessButtonSettings } from '../engine/WirelessButtonSettings';
import { LevelMap } from './LevelMap';
import { descriptorOf, isTaskPlayable, taskInfoOf } from './gameRegistry';
import { isBeatTask, type LevelProgress } from './levels';
import type { PlayMode } from './rootSettings';
import { taskBrainTag, taskCatalog, taskTitle } from './taskCatalog';
import { pictureUrl } from '../gameKit/taskPictures';
import { clampTempo } from './trainingOptions';
import './TrainingSettingsView.css';

export interface TrainingSettingsViewProps {
  task: string;
  /** The settings the root keeps for the task's game; undefined for a game without any. */
  gameConfig: unknown;
  setGameConfig: (change: SetStateAction<unknown>) => void;
  level: number;
  setLevel: (level: number) => void;
  rhythmBpm: number;
  setRhythmBpm: (bpm: number) => void;
  rhythmDuration: number;
  setRhythmDuration: (seconds: number) => void;
  rhythmSoundMode: SoundMode;
  setRhythmSoundMode: (mode: SoundMode) => void;
  audioVolumes: AudioVolumes;
  setAudioVolumes: (volumes: AudioVolumes) => void;
  start: () => void;
  topBar: ReactNode;
  playMode: PlayMode;
  setPlayMode: (mode: PlayMode) => void;
  smartTempo: boolean;
  setSmartTempo: (on: boolean) => void;
  adaptiveHint: string;
  /** The participant's level map in the game. */
  levels: LevelProgress;
  startLevel: (level: number) => void;
}

const TEMPO_PRESETS = [
  [54, '舒缓'],
  [72, '轻快'],
  [90, '挑战'],
] as const;
const DURATIONS = [
  [30, '30 秒'],
  [60, '60 秒'],
  [90, '90 秒'],
  [0, '不限时'],
] as const;
const DIFFICULTIES = [
  [1, '初级'],
  [2, '中级'],
  [3, '高级'],
] as const;
const PRACTICE_MODES = [
  ['guided', '带练', '先看后练'],
  ['free', '跟拍', '连续练习'],
  ['freePlay', '自由', '不计分'],
] as const;

function Choice({ on, onClick, children }: { on: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" className={on ? 'on' : undefined} aria-pressed={on} onClick={onClick}>
      {children}
    </button>
  );
}

/** The page between picking a scene and playing it. Every value lives in the root. */
export default function TrainingSettingsView(props: TrainingSettingsViewProps) {
  const { task, gameConfig, setGameConfig, level, setLevel, rhythmBpm, setRhythmBpm, rhythmDuration, setRhythmDuration, audioVolumes, setAudioVolumes } = props;
  const { playMode, setPlayMode, smartTempo, setSmartTempo, adaptiveHint, levels: progress } = props;
  const [pickedLevel, setPickedLevel] = useState<number>();
  const [musicLayers, setMusicLayers] = useState(loadMusicLayersEnabled);
  const [drawerOpen, setDrawerOpen] = useState(false);

  const beatTask = isBeatTask(task);
  const levelMode = beatTask && playMode === 'levels';
  const chosenLevel = Math.min(pickedLevel ?? progress.unlocked, progress.unlocked);
  const descriptor = descriptorOf(task);
  const config = descriptor?.config;
  const practiceMode = config?.practiceMode?.(gameConfig);
  const freePlay = practiceMode === 'freePlay';
  const guided = practiceMode === 'guided';
  const twoHandInput = config?.twoHands?.(gameConfig) === true;
  const Panel = config?.Panel;
  const DevicePanel = config?.DevicePanel;
  const entry = taskCatalog.find((e) => e.task === task);
  const background = entry && pictureUrl(entry.image);
  const tag = taskBrainTag(task);
  const playable = isTaskPlayable(task);
  const configInvalid = config?.validate?.(gameConfig, rhythmBpm, rhythmDuration) !== undefined;

  const closeDrawer = () => {
    setDrawerOpen(false);
    dispatchInputCaptureStart();
  };
  useEscapeKey(drawerOpen, closeDrawer);

  const startLabel = levelMode ? `开始第 ${chosenLevel} 关` : freePlay ? '开始自由练习' : '开始训练';

  return (
    <main className="rp-settings">
      <div className="rp-settings-bg" style={background ? { backgroundImage: `url("${background}")` } : undefined} aria-hidden="true" />
      <div className="rp-settings-shade" aria-hidden="true" />
      {props.topBar}
      <div className="rp-settings-body">
        <div className="rp-settings-title">
          <h1>{taskTitle(task)}</h1>
          {tag && <span className="rp-settings-tag">{tag}</span>}
          <p>{freePlay ? '按自己的节奏，想敲就敲。' : taskInfoOf(task)?.description}</p>
        </div>

        <section className="rp-settings-panel" aria-label="训练设置">
          {beatTask && (
            <div className="rp-switch2">
              <Choice on={playMode === 'levels'} onClick={() => setPlayMode('levels')}>
                闯关
              </Choice>
              <Choice on={playMode === 'free'} onClick={() => setPlayMode('free')}>
                自由练习
              </Choice>
            </div>
          )}
          {levelMode && <LevelMap stars={progress.stars} unlocked={progress.unlocked} selected={chosenLevel} onSelect={setPickedLevel} />}
          {!levelMode && practiceMode !== undefined && config?.withPracticeMode && (
            <div className="rp-row">
              <span className="rp-row-label">练习方式</span>
              <div className="rp-choices">
                {PRACTICE_MODES.map(([value, label, note]) => (
                  <Choice key={value} on={practiceMode === value} onClick={() => setGameConfig(config.withPracticeMode!(gameConfig, value))}>
                    {label}
                    <small>{note}</small>
                  </Choice>
                ))}
              </div>
            </div>
          )}
          {!levelMode && Panel && (
            <Panel
              config={gameConfig}
              setConfig={setGameConfig}
              bpm={rhythmBpm}
              setBpm={setRhythmBpm}
              seconds={rhythmDuration}
              setSeconds={setRhythmDuration}
            />
          )}
          {!levelMode && !Panel && !freePlay && (
            <>
              {beatTask && (
                <div className="rp-row">
                  <button type="button" role="switch" aria-checked={smartTempo} className={`rp-toggle${smartTempo ? ' on' : ''}`} onClick={() => setSmartTempo(!smartTempo)}>
                    智能调速
                  </button>
                  {smartTempo && adaptiveHint && <span className="rp-hint">{adaptiveHint}</span>}
                </div>
              )}
              <div className="rp-row">
                <span className="rp-row-label">
                  速度 <strong className="rp-big">{rhythmBpm}</strong> BPM
                </span>
                <div className="rp-tempo">
                  <button type="button" aria-label="减慢 1 拍" onClick={() => setRhythmBpm(clampTempo(rhythmBpm - 1))}>
                    −
                  </button>
                  <input
                    type="range"
                    min={40}
                    max={120}
                    step={1}
                    aria-label="节拍速度"
                    value={rhythmBpm}
                    onChange={(e) => setRhythmBpm(clampTempo(Number(e.target.value)))}
                  />
                  <button type="button" aria-label="加快 1 拍" onClick={() => setRhythmBpm(clampTempo(rhythmBpm + 1))}>
                    +
                  </button>
                </div>
                <div className="rp-choices">
                  {TEMPO_PRESETS.map(([bpm, label]) => (
                    <Choice key={bpm} on={rhythmBpm === bpm} onClick={() => setRhythmBpm(clampTempo(bpm))}>
                      {label}
                      <small>{bpm} BPM</small>
                    </Choice>
                  ))}
                </div>
              </div>
              {!guided && (
                <div className="rp-row">
                  <span className="rp-row-label">
                    时长 <small>{rhythmDuration === 0 ? '正计时，手动结束' : `约 ${Math.round((rhythmDuration * rhythmBpm) / 60)} 拍`}</small>
                  </span>
                  <div className="rp-choices">
                    {DURATIONS.map(([seconds, label]) => (
                      <Choice key={seconds} on={rhythmDuration === seconds} onClick={() => setRhythmDuration(seconds)}>
                        {label}
                      </Choice>
                    ))}
                  </div>
                </div>
              )}
              <div className="rp-row">
                <span className="rp-row-label">
                  难度 <small>完美窗口 ±{perfectWindowMs(level)} 毫秒</small>
                </span>
                <div className="rp-choices">
                  {DIFFICULTIES.map(([value, label]) => (
                    <Choice key={value} on={level === value} onClick={() => setLevel(value)}>
                      {label}
                    </Choice>
                  ))}
                </div>
              </div>
            </>
          )}
        </section>

        <button type="button" className="rp-go" disabled={!playable || configInvalid} onClick={() => (levelMode ? props.startLevel(chosenLevel) : props.start())}>
          {startLabel}
        </button>
        {/* below the button: the word comes after the page shows, and must not move the button under the pointer */}
        <NoSoundNotice text={NO_SOUND_ROUND} />
        {!playable && <p className="rp-go-note">这个训练场景即将开放。</p>}
        <button type="button" className="rp-drawer-open" onClick={() => setDrawerOpen(true)}>
          声音与设备 ›
        </button>
      </div>

      {drawerOpen && (
        <>
          <div className="rp-drawer-mask" onClick={closeDrawer} aria-hidden="true" />
          <aside className="rp-drawer" aria-label="声音与设备">
            <div className="rp-drawer-head">
              <h2>声音与设备</h2>
              <button type="button" aria-label="关闭" onClick={closeDrawer}>
                ×
              </button>
            </div>
            {(
              [
                ['music', descriptor?.volumeLabels?.music ?? '节拍音量'],
                ['effects', descriptor?.volumeLabels?.effects ?? '音效音量'],
              ] as const
            ).map(([field, label]) => (
              <label key={field} className="rp-volume">
                <span>{label}</span>
                <input
                  type="range"
                  min={0}
                  max={300}
                  step={10}
                  value={audioVolumes[field]}
                  onChange={(e) => setAudioVolumes({ ...audioVolumes, [field]: Number(e.target.value) })}
                />
                <span>{audioVolumes[field]}%</span>
              </label>
            ))}
            {!descriptor?.ownVoices && (
              <div className="rp-row">
                <span className="rp-row-label">
                  节拍音色 <small>点一下试听</small>
                </span>
                <div className="rp-choices">
                  {soundModeOptions.map((option) => (
                    <Choice
                      key={option.value}
                      on={props.rhythmSoundMode === option.value}
                      onClick={() => {
                        props.setRhythmSoundMode(option.value);
                        void previewSoundMode(option.value, audioVolumes.music);
                      }}
                    >
                      {option.label}
                    </Choice>
                  ))}
                </div>
              </div>
            )}
            {!descriptor?.ownMusic && (
              <div className="rp-row">
                <span className="rp-row-label">连击伴奏</span>
                <button
                  type="button"
                  role="switch"
                  aria-checked={musicLayers}
                  className={`rp-toggle${musicLayers ? ' on' : ''}`}
                  onClick={() => {
                    saveMusicLayersEnabled(!musicLayers);
                    setMusicLayers(!musicLayers);
                  }}
                >
                  {musicLayers ? '开 · 连击越高乐器越多' : '关'}
                </button>
              </div>
            )}
            <div className="rp-devices">
              {DevicePanel && (
                <DevicePanel
                  config={gameConfig}
                  setConfig={setGameConfig}
                  bpm={rhythmBpm}
                  audioVolumes={audioVolumes}
                  setAudioVolumes={setAudioVolumes}
                />
              )}
              {twoHandInput && <DualSensorPicker />}
              <WirelessButtonSettings dual={twoHandInput} />
              <RhythmPedalSettings />
            </div>
          </aside>
        </>
      )}
    </main>
  );
}
