import { getHost } from './bridge';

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

/**
 * Calls a host command. Resolves to its JSON answer (an ArrayBuffer for raw
 * byte answers) and rejects with the host's error text, unchanged.
 */
export async function invoke<T = unknown>(name: string, args?: unknown, options?: InvokeOptions): Promise<T> {
  const host = getHost();
  if (!host) return Promise.reject(NOT_IN_DESKTOP_SHELL);
  try {
    return (await host.invoke(name, args, options)) as T;
  } catch (reason) {
    return Promise.reject(asErrorText(reason));
  }
}
