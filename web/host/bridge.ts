import type { HostBridge } from './types';

/** The shell's bridge object, or undefined in a plain browser. */
export function getHost(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__HOST__;
}

export function isDesktopShell(): boolean {
  return getHost() !== undefined;
}
