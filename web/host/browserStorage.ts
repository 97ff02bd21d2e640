/**
 * The web view's browser storage, or undefined when the page may not use it.
 * Reaching `localStorage` itself throws when storage is disabled.
 */
export function browserStorage(): Storage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}
