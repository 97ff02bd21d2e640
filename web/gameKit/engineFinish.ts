import type { RhythmEngineOptions } from '../engine';
import type { EngineGameProps, FinishRound } from './gameProps';

/** What the training host hands each built-in game (the scene extras are not used). */
export type BuiltinGameProps = EngineGameProps;

/** The engine's trials are the trials records keep: a round's finish is the engine's. */
export const engineFinish = (finish: FinishRound): RhythmEngineOptions['finish'] => finish;
