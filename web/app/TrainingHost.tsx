import { useState } from 'react';
import type { SessionRecord } from '../records/trainingTypes';
import type { AudioVolumes, SoundMode } from '../engine/audioVolumes';
import type { RoundSetup } from '../gameKit/gameDescriptor';
import type { EngineGameProps, FinishRound } from '../gameKit/gameProps';
import { beatRecordBuilder, descriptorOf, gameComponent } from './gameRegistry';
import { NoSoundNotice } from '../engine/NoSoundNotice';
import { NO_SOUND_ROUND } from '../engine/soundOutput';
import './TrainingHost.css';

export interface TrainingHostProps {
  task: string;
  participantId: string;
  /** The settings the root keeps for the task's game; undefined for a game without any. */
  gameConfig: unknown;
  level: number;
  rhythmBpm: number;
  rhythmDuration: number;
  rhythmSoundMode: SoundMode;
  audioVolumes: AudioVolumes;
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
export const UNKNOWN_TASK_MESSAGE = '该训练项目暂不可用。';

/** The training view: the game that plays the task, and the record of its round. */
export default function TrainingHost(props: TrainingHostProps) {
  const { task, participantId, level, rhythmBpm, rhythmDuration, rhythmSoundMode, audioVolumes, cancel } = props;
  const descriptor = descriptorOf(task);
  const [empty, setEmpty] = useState(false);
  // A round that ended before a single trial (finished at once, a sound failure, a paused lead-in)
  // has nothing to score: it is not stored and the user is told so.
  const save = (record: SessionRecord) => {
    if (Array.isArray(record.trials) && record.trials.length > 0) props.save(record);
    else setEmpty(true);
  };

  if (empty) return <HostNotice text={EMPTY_ROUND_MESSAGE} back={cancel} />;
  // A task no game of the program plays (a newer program's, say) is never handed to another game.
  if (!descriptor) return <HostNotice text={UNKNOWN_TASK_MESSAGE} back={cancel} />;

  const setup = {
    task,
    participantId,
    level,
    bpm: rhythmBpm,
    durationSeconds: rhythmDuration,
    soundMode: rhythmSoundMode,
    audioVolumes,
    config: props.gameConfig,
    cancel,
    save,
  };
  const round = descriptor.round?.(setup) ?? engineRound(task, setup);
  const Game = round && gameComponent(round.game);
  if (!Game) return <GameUnavailable back={cancel} />;
  // A game that sets itself up opens without a settings page: the word about sound comes here.
  return (
    <>
      {descriptor.ownSetup && (
        <div className="training-host-notice">
          <NoSoundNotice text={NO_SOUND_ROUND} />
        </div>
      )}
      <Game {...round.props} />
    </>
  );
}

/** An engine game's round, stored as the common beat record. */
function engineRound(task: string, setup: RoundSetup) {
  const descriptor = descriptorOf(task);
  const builder = beatRecordBuilder(task);
  if (!descriptor || !builder) return undefined;
  const { participantId, level, bpm, durationSeconds, audioVolumes, save } = setup;
  const finish: FinishRound = (trials, startedAt) => save(builder(participantId, startedAt, trials, 'practice', level, bpm, durationSeconds));
  const props: EngineGameProps = {
    startLevel: level,
    bpm,
    durationSeconds,
    soundMode: setup.soundMode,
    musicVolume: audioVolumes.music,
    ...descriptor.extras?.(task, audioVolumes.effects),
    cancel: setup.cancel,
    finish,
  };
  return { game: descriptor.gameOf(task, setup.config), props };
}
