// What the rhythm engine reports to a game and records per beat.
import type { SoundMode } from './audioVolumes';
import type { HitGrade } from './rhythmTiming';
import type { TapMeta, TapSource } from './wristTap';

export interface EngineHit {
  kind: HitGrade;
  /** Tap minus beat in whole ms on the audio clock; negative is early. */
  error: number;
  absError: number;
  index: number;
  /** Combo after this tap; 0 when the tap broke it. */
  combo: number;
  /** Page-clock ms, not rounded. */
  tapAt: number;
  expectedAt: number;
}

export interface MissedBeat {
  index: number;
  expectedAt: number;
  combo: 0;
}

export interface ExtraTap {
  tapAt: number;
}

/** Where a trial's tap came from; `none` marks a missed beat. */
export type InputSource = TapSource | 'none';

/**
 * One answered or missed beat, as the engine records it and records store it.
 * Records are plain JSON: games add fields of their own, and older or other
 * programs' records may carry other input sources.
 */
export interface RhythmTrial {
  id: string;
  expectedAtMs: number;
  tapAtMs: number;
  timingErrorMs: number;
  correct: boolean;
  reactionTimeMs: number;
  answeredAt: string;
  inputSource: InputSource | string;
  inputLatencyMs?: number;
  /** A missing device name is stored as JSON null. */
  inputDeviceName?: string | null;
  inputConnectionInterrupted?: boolean;
  extraTap?: boolean;
  [key: string]: unknown;
}

export interface RhythmEngineOptions {
  bpm: number;
  durationSeconds: number;
  startLevel: number;
  soundMode: SoundMode;
  musicVolume: number;
  countdown: number;
  finish: (trials: RhythmTrial[], startedAt: string) => void;
  perfectOnlyCombo?: boolean;
  onHit?: (hit: EngineHit) => void;
  onMissedBeat?: (miss: MissedBeat) => void;
  onExtraTap?: (extra: ExtraTap) => void;
  autoPause?: boolean;
  silentBeat?: (beatIndex: number) => boolean;
}

export interface RhythmEngineHandle {
  paused: boolean;
  pauseReason: string;
  pause: (reason?: string) => void;
  resume: () => Promise<void>;
  leadIn: number;
  beat: number;
  remaining: number;
  elapsed: number;
  ballX: number;
  phase: number;
  position: number;
  trials: RhythmTrial[];
  combo: number;
  hitCount: number;
  totalBeats: number;
  intervalMs: number;
  perfectWindow: number;
  tap: (time?: unknown, meta?: TapMeta) => EngineHit | null;
  finishNow: () => void;
  unlimited: boolean;
}
