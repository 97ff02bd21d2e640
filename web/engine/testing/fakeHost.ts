// A scriptable stand-in for the desktop shell's bridge (window.__HOST__):
// commands answer through handlers, every call is recorded, events are emitted by the test.
import type { HostBridge, HostChannel, HostEvent } from '../../host/types';

type Handler = (args: unknown) => unknown;
type Listener = (event: HostEvent<unknown>) => void;

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

class FakeChannel<T = unknown> implements HostChannel<T> {
  private static next = 1;
  readonly id = FakeChannel.next++;
  onmessage: (message: T) => void = () => undefined;
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

export class FakeHost implements HostBridge {
  readonly calls: Array<{ name: string; args: unknown }> = [];
  readonly handlers = new Map<string, Handler>();
  readonly listeners = new Map<string, Set<Listener>>();
  /** Events whose listen() rejects. */
  readonly failListen = new Set<string>();

  /** Answers a command: a value, or a function of the arguments (throw a string to fail). */
  on(name: string, answer: Handler | unknown): this {
    this.handlers.set(name, typeof answer === 'function' ? (answer as Handler) : () => answer);
    return this;
  }

  invoke(name: string, args?: unknown): Promise<unknown> {
    this.calls.push({ name, args });
    const handler = this.handlers.get(name);
    if (!handler) return Promise.reject(`unknown command ${name}`);
    try {
      return Promise.resolve(handler(args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  callsOf(name: string): unknown[] {
    return this.calls.filter((c) => c.name === name).map((c) => c.args);
  }

  listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
    if (this.failListen.has(event)) return Promise.reject('listen failed');
    const set = this.listeners.get(event) ?? new Set<Listener>();
    this.listeners.set(event, set);
    const listener = handler as Listener;
    set.add(listener);
    return Promise.resolve(() => {
      set.delete(listener);
    });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  emit(event: string, payload: unknown): void {
    for (const listener of [...(this.listeners.get(event) ?? [])]) listener({ event, payload });
  }

  Channel = FakeChannel as unknown as HostBridge['Channel'];
}

export function installFakeHost(): FakeHost {
  const host = new FakeHost();
  window.__HOST__ = host;
  return host;
}

export function removeFakeHost(): void {
  delete window.__HOST__;
}
