import { useState } from 'react';
import { buildColorRecord, buildDualRecord } from '../records/sessionRecords';
import type { SessionRecord } from '../records/trainingTypes';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import type { DriveSettings, FinishRound } from '../gameKit/gameProps';
import { driveGame, engineGameExtras, gameComponent, gameOfTask, type ColorSettings, type DualRhythmConfig } from './gameRegistry';
import { engineRecordBuilders } from './trainingRecords';
import { NoSoundNotice } from '../engine/NoSoundNotice';
import { NO_SOUND_ROUND } from '../engine/soundOutput';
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

function HostNotice({ text, back }: { text: string; back: () => void }) {
  return (
    <div className="rhythm-game-unavailable" role="alert">
      <p>{text}</p>
      <button type="button" onClick={back}>
        返回
      </button>
    </div>
  );
}

const GameUnavailable = ({ back }: { back: () => void }) => <HostNotice text="这个训练场景暂未开放。" back={back} />;

export const EMPTY_ROUND_MESSAGE = '本轮没有记录到任何一拍，成绩没有保存。';

/** The training view: the game that plays the task, and the record of its round. */
export default function TrainingHost(props: TrainingHostProps) {
  const { task, participantId, level, rhythmBpm, rhythmDuration, rhythmSoundMode, audioVolumes, dualRhythmConfig, cancel } = props;
  const game = gameOfTask(task, dualRhythmConfig);
  const [empty, setEmpty] = useState(false);
  // A round that ended before a single trial (finished at once, a sound failure, a paused lead-in)
  // has nothing to score: it is not stored and the user is told so.
  const save = (record: SessionRecord) => {
    if (Array.isArray(record.trials) && record.trials.length > 0) props.save(record);
    else setEmpty(true);
  };

  if (empty) return <HostNotice text={EMPTY_ROUND_MESSAGE} back={cancel} />;

  if (game === 'drive') {
    const Drive = gameComponent('drive');
    if (!Drive) return <GameUnavailable back={cancel} />;
    // the drive opens without a settings page: the word about sound comes here
    return (
      <>
        <div className="training-host-notice">
          <NoSoundNotice text={NO_SOUND_ROUND} />
        </div>
        <Drive
          initialConfig={props.driveReplayConfig}
          cancel={cancel}
          finish={(trials, startedAt, config, run) => save(driveGame.buildRecord(participantId, trials, startedAt, config, run))}
        />
      </>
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
