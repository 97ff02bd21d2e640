import type { RhythmEngineOptions } from '../engine';
import type { EngineGameProps, FinishRound } from './gameProps';

/** What the training host hands each built-in game (the scene extras are not used). */
export type BuiltinGameProps = EngineGameProps;

/**
 * The engine's trials are the trials records keep; the engine's type also
 * allows null for a missing device name, which records store as JSON null.
 */
export const engineFinish = (finish: FinishRound): RhythmEngineOptions['finish'] =>
  finish as unknown as RhythmEngineOptions['finish'];
