import { getHost } from './bridge';
import type { HostEvent } from './types';

export type Unlisten = () => void;

/**
 * Subscribes to a host event. Outside the desktop shell no event ever
 * arrives, so the subscription is a no-op.
 */
export async function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<Unlisten> {
  const host = getHost();
  if (!host) return () => {};
  return host.listen<T>(event, handler);
}
