// The page's side of the desktop bridge. The shell injects `window.__HOST__`
// before any page script runs; its absence means a plain browser.

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface HostChannel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
  /** Serialised into command arguments as "__CHANNEL__:<id>". */
  toJSON(): string;
}

export interface HostBridge {
  /**
   * Calls a host command. `args` is a JSON object, or raw bytes for commands
   * that take a byte body (headers then carry their other inputs). Resolves
   * to the JSON answer, or an ArrayBuffer for raw-byte answers; rejects with
   * the host's error text (a string), unchanged.
   */
  invoke(name: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  /** Events arrive in the order the host emitted them. */
  listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void>;
  Channel: new <T = unknown>() => HostChannel<T>;
}

/** A key-value store file of the shell (one JSON object per file). */
export interface HostStore {
  get<T = unknown>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  has(key: string): Promise<boolean>;
  delete(key: string): Promise<boolean>;
  clear(): Promise<void>;
  reset(): Promise<void>;
  keys(): Promise<string[]>;
  values(): Promise<unknown[]>;
  entries<T = unknown>(): Promise<Array<[string, T]>>;
  length(): Promise<number>;
  save(): Promise<void>;
  reload(): Promise<void>;
}

export interface StoreOptions {
  /** true (or a debounce in ms) saves after each change. */
  autoSave?: boolean | number;
  defaults?: Record<string, unknown>;
}

declare global {
  interface Window {
    __HOST__?: HostBridge;
  }
}
