import { getHost } from './bridge';
import type { HostChannel } from './types';

let browserChannelIds = 0;

/**
 * A progress channel to pass as a command argument. Inside the shell it wraps
 * the bridge's channel; in a plain browser it is inert (no host sends to it).
 */
export class Channel<T = unknown> implements HostChannel<T> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};
  private readonly inner?: HostChannel<T>;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    const host = getHost();
    if (host) {
      this.inner = new host.Channel<T>();
      this.inner.onmessage = (message) => this.onmessage(message);
      this.id = this.inner.id;
    } else {
      browserChannelIds += 1;
      this.id = browserChannelIds;
    }
  }

  toJSON(): string {
    return this.inner ? this.inner.toJSON() : `__CHANNEL__:${this.id}`;
  }
}
