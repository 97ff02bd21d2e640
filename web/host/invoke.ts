import { getHost } from './bridge';
import type { HostAnswer, HostArgs, HostCommandName } from './hostCommands';
import type { HostBridge } from './types';

/** Rejection text of a host call made outside the desktop shell. */
export const NOT_IN_DESKTOP_SHELL = '当前不在桌面程序中运行，无法使用本机功能';

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** The host's rejections are texts; an Error from a bridge fault becomes its message. */
function asErrorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/** Calls a command on a bridge already in hand: the bridge's own promise, typed. */
export function invokeOn<K extends HostCommandName>(host: HostBridge, name: K, ...args: HostArgs<K>): Promise<HostAnswer<K>> {
  // Passed on as given, so a command without arguments is called without any.
  return host.invoke(name, ...(args as unknown as [unknown?, InvokeOptions?])) as Promise<HostAnswer<K>>;
}

/**
 * Calls a host command. Resolves to its JSON answer (an ArrayBuffer for raw
 * byte answers) and rejects with the host's error text, unchanged.
 */
export async function invoke<K extends HostCommandName>(name: K, ...args: HostArgs<K>): Promise<HostAnswer<K>> {
  const host = getHost();
  if (!host) return Promise.reject(NOT_IN_DESKTOP_SHELL);
  try {
    return await invokeOn(host, name, ...args);
  } catch (reason) {
    return Promise.reject(asErrorText(reason));
  }
}
