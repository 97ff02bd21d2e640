// The round every single-beat engine game runs: the engine with the games'
// shared settings, and the keys (Space, pedals, wireless button) as taps once
// the count-in is over and while the round is not paused.
import { engineFinish } from './engineFinish';
import type { EngineGameProps } from './gameProps';
import { useKeyboardTapInput, useRhythmEngine, type EngineHit } from '../engine';

export interface EngineRoundReactions {
  onHit: (hit: EngineHit) => void;
  onMissedBeat?: () => void;
  onExtraTap: () => void;
  /** Beats that sound no click: the trainee keeps the beat alone. */
  silentBeat?: (beatIndex: number) => boolean;
}

type RoundProps = Pick<EngineGameProps, 'bpm' | 'durationSeconds' | 'startLevel' | 'soundMode' | 'musicVolume' | 'finish'>;

export function useEngineGameRound(props: RoundProps, countdown: number, reactions: EngineRoundReactions) {
  const { bpm, durationSeconds, startLevel, soundMode, musicVolume, finish } = props;
  const engine = useRhythmEngine({
    bpm,
    durationSeconds,
    startLevel,
    soundMode,
    musicVolume,
    countdown,
    finish: engineFinish(finish),
    perfectOnlyCombo: false,
    autoPause: true,
    ...reactions,
  });
  useKeyboardTapInput({
    enabled: countdown === 0 && !engine.paused,
    mode: 'single',
    eventTiming: true,
    onTap: (_hand, time) => engine.tap(time),
  });
  return engine;
}
