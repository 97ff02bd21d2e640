// The data the bridge carries, as the page reads it: host command arguments
// and answers, event payloads and channel messages. The folders above take
// these names from here, so each shape is written once.

// --- Wrist sensors -----------------------------------------------------------

export interface MotionTap {
  peakUs: number;
  detectedUs?: number;
  latencyMs: number | null;
  source?: string;
  sequence?: number;
  deviceId?: string;
  deviceName?: string;
  /** The host's monotonic clock (ms) when it read the tap from the sensor. */
  hostTimeMs?: number;
}

export interface MotionDeviceStatus {
  connected: boolean;
  portName: string | null;
  deviceName: string | null;
}

export interface SensorBattery {
  batteryPercent?: number | null;
  batteryMillivolts?: number | null;
  batteryCharging?: boolean | null;
  externalPower?: boolean | null;
}

export interface BluetoothMotionStatus extends SensorBattery {
  connected: boolean;
  deviceId?: string | null;
  deviceName?: string | null;
  message?: string | null;
}

export interface BluetoothMotionDevice extends SensorBattery {
  id: string;
  name: string;
  shortId: string;
  rssi: number | null;
  connected: boolean;
  selected: boolean;
}

// --- Timing ------------------------------------------------------------------

/** When a press reached the window, on the host's monotonic clock. */
export interface InputStamp {
  hostMs: number;
  kind: 'key' | 'pointer';
}

/** A sound's onset as the host heard it leave for the sound server. */
export interface OutputOnset {
  hostMs: number;
  peak?: number;
  /** The level the sound passed at hostMs. */
  threshold?: number;
  /** Much softer than the loud sounds before it: a quiet layer, or a beat whose start was lost. */
  softer?: boolean;
}

// --- Update ------------------------------------------------------------------

export interface AvailableUpdate {
  version: string;
  currentVersion?: string;
  notes?: string | null;
}

export interface UpdateProgressEvent {
  event?: 'started' | 'progress' | 'finished' | string;
  downloaded?: number | null;
  contentLength?: number | null;
}

// --- Record upload -----------------------------------------------------------

export interface PostResponse {
  status: number;
  body: string;
}

// --- Training files ----------------------------------------------------------

export interface StoredAccount {
  /** The account has files of its own. */
  exists: boolean;
  /** Stored sessions, newest first. */
  sessions: unknown[];
  /** Everything but the sessions, or null when there is no meta file. */
  meta: Record<string, unknown> | null;
  /** A record a crash left half-written was dropped from the log. */
  tornLineDropped: boolean;
  /** Damaged records moved out of the log into a file beside it, so the rest reads. */
  setAside: SetAsideLines | null;
  /** Single-user data of an earlier version that no account has taken yet. */
  legacy: unknown;
  /** That single-user data was damaged when it was moved over (told once). */
  legacyDamaged: boolean;
  /** The log's length in bytes when this was answered (after the read's repairs); a paged read's last page's covers the whole read. */
  logBytes?: number;
}

export interface SetAsideLines {
  /** Where the host put them (a file beside the log, only ever added to). */
  file: string;
  /** Each one's line in the log, and its start time when that could still be read. */
  lines: Array<{ line: number; startedAt: string | null }>;
}

/** One answer of the paged read: the sessions of one piece of the log, and where the next piece starts. */
export interface StoredAccountPage extends StoredAccount {
  nextByte?: number | null;
  nextLine?: number | null;
}

/** One page of the log read from its end: records newest first, and the byte to read on before (null at the log's start). */
export interface NewestFirstPage {
  sessions: unknown[];
  nextBefore: number | null;
  /** The account's meta file (null: none), when asked for. */
  meta?: Record<string, unknown> | null;
}

/** An append, answered once the line was read back from the disk. */
export interface AppendedSession {
  verified: boolean;
  tornLineDropped: boolean;
  /** The log's length in bytes after the append. */
  logBytes?: number;
}

/** The page's digests beside an account's log, in file order; null when the file is missing, damaged, of another version or does not cover the log. */
export interface StoredDigests {
  digests: unknown[] | null;
  /** The log's length in bytes the digests cover, with them. */
  to?: number;
  /** How many the file holds, when a part of them was asked for. */
  total?: number;
}

/** The page's figures kept beside an account's log, made when it was `to` bytes long; null when missing, of another version or longer than the log. */
export interface StoredCheckpoint {
  checkpoint: { to: number; value: unknown } | null;
}

/** Whether the figures were written: not when the log was shorter than they were made for. */
export interface CheckpointWritten {
  written: boolean;
}

/** Whether the digests were written: not when the log was no longer as long as they were made for. */
export interface DigestsWritten {
  written: boolean;
}

/** Where an account's records since an instant lie in its log (the bytes fromByte to logBytes); not current while the host rebuilds its summary. */
export interface LogSince {
  current: boolean;
  fromByte?: number;
  logBytes?: number;
}

/** Home's figures of one participant, as the page computes them over the whole history. */
export interface SummaryFigures {
  rounds: number;
  accuracy: number;
  tappedCount: number;
  medianAbsoluteError: number;
  tendency: string;
}

export interface StoredSummary {
  /** False while the totals do not cover the log as it is (the host is rebuilding them). */
  current: boolean;
  /** By participant id; null where the page's own count must decide. */
  figures?: Record<string, SummaryFigures | null>;
  /** By participant id, then game: the best stars of levels 1 to 10; a game without a starred level is left out. */
  levels?: Record<string, Record<string, number[]>>;
  /** By participant id: how many rounds with a level they played; a participant without any is left out. */
  levelRounds?: Record<string, number>;
  meta?: Record<string, unknown> | null;
  /** Not current: whether a rebuild is running (begun by this read or before it). */
  rebuilding?: boolean;
  /** Not current: how many rebuilds of this run had ended before this read. */
  rebuildsEnded?: number;
}

// --- Shell plugins -----------------------------------------------------------

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}
