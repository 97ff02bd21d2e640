// A scriptable `window.__HOST__` for Vitest. Install it in a test, give each
// command a handler, then drive events and channel messages from the test.
import type { HostBridge, HostChannel, HostEvent } from '../types';

export type CommandHandler = (args: unknown, options?: { headers?: Record<string, string> }) => unknown;

export interface InvokeCall {
  name: string;
  args: unknown;
  headers?: Record<string, string>;
}

export interface FakeHost {
  readonly bridge: HostBridge;
  /** Every invoke, in order, with arguments as they crossed the bridge. */
  readonly calls: InvokeCall[];
  /**
   * Answers a command with a value, or with a handler of its arguments; a handler that throws (or
   * rejects) rejects the call with that value. Returns the host, for more.
   */
  handle(name: string, handler: CommandHandler): FakeHost;
  handle(name: string, answer: unknown): FakeHost;
  /** Events whose `listen` rejects. */
  readonly failListen: Set<string>;
  /** Sends an event to every listener, in order. */
  emit<T>(event: string, payload: T): void;
  /** Delivers a message to the channel named by its id or its "__CHANNEL__:<id>" text. */
  send(channel: number | string, message: unknown): void;
  listenerCount(event: string): number;
  callsOf(name: string): InvokeCall[];
  /** The arguments of every call of a command, in order. */
  argsOf(name: string): unknown[];
  uninstall(): void;
}

export const UNKNOWN_COMMAND = (name: string) => `unknown command ${name}`;

function isBytes(value: unknown): boolean {
  return value instanceof Uint8Array || value instanceof ArrayBuffer;
}

/** JSON crosses the bridge as text: channels become their "__CHANNEL__:<id>" form. */
function overTheWire(args: unknown): unknown {
  if (args === undefined) return {};
  if (isBytes(args)) return args;
  return JSON.parse(JSON.stringify(args));
}

export function installFakeHost(handlers: Record<string, CommandHandler> = {}): FakeHost {
  const table = new Map(Object.entries(handlers));
  const listeners = new Map<string, Set<(event: HostEvent<unknown>) => void>>();
  const channels = new Map<number, HostChannel<unknown>>();
  const calls: InvokeCall[] = [];
  const failListen = new Set<string>();
  let nextChannelId = 1;

  class FakeChannel<T> implements HostChannel<T> {
    readonly id = nextChannelId++;
    onmessage: (message: T) => void = () => {};
    constructor() {
      channels.set(this.id, this as HostChannel<unknown>);
    }
    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }

  const bridge: HostBridge = {
    async invoke(name, args, options) {
      const wire = overTheWire(args);
      calls.push({ name, args: wire, headers: options?.headers });
      const handler = table.get(name);
      if (!handler) throw UNKNOWN_COMMAND(name);
      return handler(wire, options);
    },
    async listen(event, handler) {
      if (failListen.has(event)) throw 'listen failed';
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = handler as (event: HostEvent<unknown>) => void;
      set.add(entry);
      return () => set.delete(entry);
    },
    Channel: FakeChannel as HostBridge['Channel'],
  };

  const previous = Object.getOwnPropertyDescriptor(window, '__HOST__');
  window.__HOST__ = bridge;

  const host: FakeHost = {
    bridge,
    calls,
    failListen,
    handle(name: string, answer: unknown) {
      table.set(name, typeof answer === 'function' ? (answer as CommandHandler) : () => answer);
      return host;
    },
    emit(event, payload) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    send(channel, message) {
      const id = typeof channel === 'number' ? channel : Number(String(channel).replace('__CHANNEL__:', ''));
      const target = channels.get(id);
      if (!target) throw new Error(`no channel ${id}`);
      target.onmessage(JSON.parse(JSON.stringify(message)));
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    callsOf: (name) => calls.filter((call) => call.name === name),
    argsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args),
    uninstall() {
      if (previous) Object.defineProperty(window, '__HOST__', previous);
      else delete window.__HOST__;
    },
  };
  return host;
}

/** Takes the fake bridge away again, whichever was installed. */
export function removeFakeHost(): void {
  delete window.__HOST__;
}
