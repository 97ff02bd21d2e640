// Browser-storage access for the engine's settings. Storage may be missing or
// throw (private modes, quota, a locked profile); callers decide the fallback.

/** The stored text (null when absent), or undefined when storage failed. */
export function tryReadStored(key: string): string | null | undefined {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return undefined;
  }
}

/** The stored text, or null when absent or unreadable. */
export function readStored(key: string): string | null {
  return tryReadStored(key) ?? null;
}

export function writeStored(key: string, value: string): boolean {
  try {
    window.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeStored(key: string): boolean {
  try {
    window.localStorage.removeItem(key);
    return window.localStorage.getItem(key) === null;
  } catch {
    return false;
  }
}

/** Writes, reads the entry back and tells whether it came back identical. */
export function writeStoredVerified(key: string, value: string): boolean {
  return writeStored(key, value) && tryReadStored(key) === value;
}
