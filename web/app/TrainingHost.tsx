import { buildColorRecord, buildDualRecord } from '../frame/sessionRecords';
import type { SessionRecord } from '../frame/trainingTypes';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import type { ColorSettings } from '../games/color/colorModel';
import type { DualRhythmConfig } from '../games/dual/dualRhythmConfig';
import { gameComponent, gameOfTask } from './gameModules';
import type { DriveSettings, FinishRound } from './gameProps';
import { buildDriveRecord, engineGameExtras, engineRecordBuilders } from './trainingRecords';
import './TrainingHost.css';

export interface TrainingHostProps {
  task: string;
  participantId: string;
  colorConfig: ColorSettings;
  driveReplayConfig?: DriveSettings;
  level: number;
  rhythmBpm: number;
  rhythmDuration: number;
  rhythmSoundMode: SoundMode;
  audioVolumes: AudioVolumes;
  dualRhythmConfig: DualRhythmConfig;
  cancel: () => void;
  save: (record: SessionRecord) => void;
}

function GameUnavailable({ back }: { back: () => void }) {
  return (
    <div className="rhythm-game-unavailable" role="alert">
      <p>这个训练场景暂未开放。</p>
      <button type="button" onClick={back}>
        返回
      </button>
    </div>
  );
}

/** The training view: the game that plays the task, and the record of its round. */
export default function TrainingHost(props: TrainingHostProps) {
  const { task, participantId, level, rhythmBpm, rhythmDuration, rhythmSoundMode, audioVolumes, dualRhythmConfig, cancel, save } = props;
  const game = gameOfTask(task, dualRhythmConfig);

  if (game === 'drive') {
    const Drive = gameComponent('drive');
    if (!Drive) return <GameUnavailable back={cancel} />;
    return (
      <Drive
        initialConfig={props.driveReplayConfig}
        cancel={cancel}
        finish={(trials, startedAt, config, run) => save(buildDriveRecord(participantId, trials, startedAt, config, run))}
      />
    );
  }

  if (game === 'color') {
    const Color = gameComponent('color');
    if (!Color) return <GameUnavailable back={cancel} />;
    const config = props.colorConfig;
    return (
      <Color
        config={config}
        bpm={rhythmBpm}
        durationSeconds={rhythmDuration}
        soundMode={rhythmSoundMode}
        musicVolume={audioVolumes.music}
        effectsVolume={audioVolumes.effects}
        cancel={cancel}
        finish={(trials, startedAt, elapsedMs, seed) =>
          save(buildColorRecord(participantId, startedAt, trials, config, rhythmBpm, rhythmDuration, elapsedMs, seed))
        }
      />
    );
  }

  const builder = engineRecordBuilders[task];
  if (builder) {
    const Engine = gameComponent(game as 'beatHit');
    if (!Engine) return <GameUnavailable back={cancel} />;
    const finish: FinishRound = (trials, startedAt) => save(builder(participantId, startedAt, trials, 'practice', level, rhythmBpm, rhythmDuration));
    return (
      <Engine
        startLevel={level}
        bpm={rhythmBpm}
        durationSeconds={rhythmDuration}
        soundMode={rhythmSoundMode}
        musicVolume={audioVolumes.music}
        {...engineGameExtras(task, audioVolumes.effects)}
        cancel={cancel}
        finish={finish}
      />
    );
  }

  if (game === 'freeDrum') {
    const FreeDrum = gameComponent('freeDrum');
    if (!FreeDrum) return <GameUnavailable back={cancel} />;
    return <FreeDrum config={dualRhythmConfig} effectsVolume={audioVolumes.effects} cancel={cancel} />;
  }

  const Dual = gameComponent(game === 'guidedDual' ? 'guidedDual' : 'dual');
  if (!Dual) return <GameUnavailable back={cancel} />;
  // A guided round runs its own stages: its configured length is always 0.
  const duration = game === 'guidedDual' ? 0 : rhythmDuration;
  return (
    <Dual
      startLevel={level}
      bpm={rhythmBpm}
      durationSeconds={duration}
      effectsVolume={audioVolumes.effects}
      config={dualRhythmConfig}
      cancel={cancel}
      finish={(trials, startedAt) => save(buildDualRecord(participantId, startedAt, trials, 'practice', level, rhythmBpm, duration, dualRhythmConfig))}
    />
  );
}
