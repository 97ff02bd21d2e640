export const STORAGE_ISSUE_EVENT = 'corvina-storage-issue';

/** One storage problem, shown to the user as its message. */
export interface StorageIssue {
  id: string;
  message: string;
  occurredAt: string;
}

/** Builds an issue and announces it on the window. */
export function reportStorageIssue(message: string): StorageIssue {
  const issue: StorageIssue = { id: crypto.randomUUID(), message, occurredAt: new Date().toISOString() };
  if (typeof window !== 'undefined') {
    window.dispatchEvent(new CustomEvent<StorageIssue>(STORAGE_ISSUE_EVENT, { detail: issue }));
  }
  return issue;
}

/** Calls the handler with every later issue until the returned function is called. */
export function onStorageIssue(handler: (issue: StorageIssue) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const listener = (event: Event) => handler((event as CustomEvent<StorageIssue>).detail);
  window.addEventListener(STORAGE_ISSUE_EVENT, listener);
  return () => window.removeEventListener(STORAGE_ISSUE_EVENT, listener);
}
