// Every host command the page calls and every event it hears, with their
// argument, answer and payload types. The host's own commands mirror its
// command table (src/app/dispatch.cpp); plugin commands are the shell's
// ('plugin:NAME|COMMAND'). invoke() and listen() accept only these names.
import type {
  AppendedSession, AvailableUpdate, BluetoothMotionDevice, BluetoothMotionStatus, CheckpointWritten, DigestsWritten, InputStamp, MotionDeviceStatus, MotionTap,
  LogSince, NewestFirstPage, OutputOnset, PostResponse, SaveDialogOptions, StoredAccountPage, StoredCheckpoint, StoredDigests, StoredSummary,
  UpdateProgressEvent,
} from './hostShapes';
import type { HostChannel, StoreOptions } from './types';

/** A command's argument list and answer; only the types are read. */
export interface Command<Args extends unknown[], Answer> {
  readonly args?: Args;
  readonly answer?: Answer;
}

const command = <Args extends unknown[], Answer>(): Command<Args, Answer> => ({});

interface StoreKey {
  rid: number;
  key: string;
}

export const hostCommands = {
  // Wrist sensors
  connect_motion_device: command<[], MotionDeviceStatus>(),
  motion_clock_now: command<[], number>(),
  scan_bluetooth_motion_devices: command<[], BluetoothMotionDevice[]>(),
  select_bluetooth_motion_device: command<[{ deviceId: string }], BluetoothMotionStatus>(),
  select_bluetooth_motion_devices: command<[{ deviceIds: [string, string] }], BluetoothMotionStatus[]>(),
  disconnect_bluetooth_motion_devices: command<[], BluetoothMotionStatus>(),
  bluetooth_motion_status: command<[], BluetoothMotionStatus>(),
  // Sound
  has_audio_output: command<[], boolean>(),
  start_output_onsets: command<[], void>(),
  stop_output_onsets: command<[], void>(),
  // Update
  app_update_check: command<[{ server: string; slug: string; timeoutMs?: number }], AvailableUpdate | null>(),
  app_update_install: command<[{ onEvent: HostChannel<UpdateProgressEvent> }], void>(),
  app_update_cancel: command<[], void>(),
  // Training files and their upload
  read_training_account: command<
    [{ accountId: string; pageBytes?: number; fromByte?: number | null; fromLine?: number | null }],
    StoredAccountPage
  >(),
  read_training_sessions: command<
    [{
      accountId: string; beforeByte?: number | null; afterByte?: number; limit?: number; participantId?: string; task?: string;
      levelRounds?: boolean; fields?: readonly string[]; withMeta?: boolean;
    }],
    NewestFirstPage
  >(),
  /** `digest` follows the session into the digests file when that, of `digestVersion`, covered the log up to it. */
  append_training_session: command<[{ accountId: string; session: unknown; digest?: unknown; digestVersion?: string }], AppendedSession | null>(),
  /** `from`: only the digests from the last one written for a log of that many bytes on; else `count` of them after the first `skip`. */
  read_training_digests: command<[{ accountId: string; version: string; from?: number; skip?: number; count?: number }], StoredDigests>(),
  write_training_digests: command<[{ accountId: string; version: string; logBytes: number; digests: unknown[] }], DigestsWritten>(),
  read_training_checkpoint: command<[{ accountId: string; version: string }], StoredCheckpoint>(),
  write_training_checkpoint: command<[{ accountId: string; version: string; logBytes: number; value: unknown }], CheckpointWritten>(),
  write_training_meta: command<[{ accountId: string; meta: Record<string, unknown> }], void>(),
  replace_training_account: command<
    [{ accountId: string; sessions: unknown[]; meta: Record<string, unknown>; adoptLegacy?: boolean }],
    void
  >(),
  read_training_summary: command<[{ accountId: string }], StoredSummary>(),
  locate_training_since: command<[{ accountId: string; since: number }], LogSince>(),
  post_training_records: command<[{ url: string; body: string }], PostResponse>(),
  // The shell's plugins
  'plugin:webview|webview_zoom': command<[], number>(),
  'plugin:webview|set_webview_zoom': command<[{ value: number }], void>(),
  'plugin:dialog|save': command<[{ options: SaveDialogOptions }], string | null>(),
  /** The bytes are the body; the path travels in a header. */
  'plugin:fs|write_file': command<[bytes: Uint8Array, options: { headers: { path: string } }], void>(),
  'plugin:store|get_store': command<[{ path: string }], number | null>(),
  'plugin:store|load': command<[{ path: string; options?: StoreOptions }], number>(),
  /** The value and whether the key exists. */
  'plugin:store|get': command<[StoreKey], [unknown, boolean]>(),
  'plugin:store|set': command<[StoreKey & { value: unknown }], void>(),
  'plugin:store|has': command<[StoreKey], boolean>(),
  'plugin:store|delete': command<[StoreKey], boolean>(),
  'plugin:store|clear': command<[{ rid: number }], void>(),
  'plugin:store|reset': command<[{ rid: number }], void>(),
  'plugin:store|keys': command<[{ rid: number }], string[]>(),
  'plugin:store|values': command<[{ rid: number }], unknown[]>(),
  'plugin:store|entries': command<[{ rid: number }], Array<[string, unknown]>>(),
  'plugin:store|length': command<[{ rid: number }], number>(),
  'plugin:store|save': command<[{ rid: number }], void>(),
  'plugin:store|reload': command<[{ rid: number }], void>(),
};

export type HostCommands = typeof hostCommands;
export type HostCommandName = keyof HostCommands;
export type HostArgs<K extends HostCommandName> = HostCommands[K] extends Command<infer Args, unknown> ? Args : never;
export type HostAnswer<K extends HostCommandName> = HostCommands[K] extends Command<unknown[], infer Answer> ? Answer : never;

/** An event's payload; only the type is read. */
export interface HostEventType<Payload> {
  readonly payload?: Payload;
}

const event = <Payload>(): HostEventType<Payload> => ({});

export const hostEvents = {
  'motion-tap': event<MotionTap>(),
  'motion-device-status': event<MotionDeviceStatus>(),
  'bluetooth-motion-status': event<BluetoothMotionStatus>(),
  'input-stamp': event<InputStamp>(),
  'output-onset': event<OutputOnset>(),
};

export type HostEventName = keyof typeof hostEvents;
export type HostPayload<E extends HostEventName> = (typeof hostEvents)[E] extends HostEventType<infer Payload> ? Payload : never;
