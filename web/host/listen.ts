import { getHost } from './bridge';
import type { HostEventName, HostPayload } from './hostCommands';
import type { HostBridge, HostEvent } from './types';

export type Unlisten = () => void;

export type HostEventHandler<E extends HostEventName> = (event: HostEvent<HostPayload<E>>) => void;

/** Subscribes on a bridge already in hand: the bridge's own promise, typed. */
export function listenOn<E extends HostEventName>(host: HostBridge, event: E, handler: HostEventHandler<E>): Promise<Unlisten> {
  return host.listen<HostPayload<E>>(event, handler);
}

/**
 * Subscribes to a host event. Outside the desktop shell no event ever
 * arrives, so the subscription is a no-op.
 */
export async function listen<E extends HostEventName>(event: E, handler: HostEventHandler<E>): Promise<Unlisten> {
  const host = getHost();
  if (!host) return () => {};
  return listenOn(host, event, handler);
}
