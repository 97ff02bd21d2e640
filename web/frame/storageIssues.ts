/** One storage failure, shown to the user as a banner. */
export interface StorageIssue {
  id: string;
  message: string;
  occurredAt: string;
}

export const storageIssueEvent = 'corvina-storage-issue';

export function reportStorageIssue(message: string): StorageIssue {
  const issue: StorageIssue = {
    id: crypto.randomUUID(),
    message,
    occurredAt: new Date().toISOString(),
  };
  if (typeof window !== 'undefined') {
    window.dispatchEvent(new CustomEvent<StorageIssue>(storageIssueEvent, { detail: issue }));
  }
  return issue;
}

export function onStorageIssue(handler: (issue: StorageIssue) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const listener = (event: Event) => handler((event as CustomEvent<StorageIssue>).detail);
  window.addEventListener(storageIssueEvent, listener);
  return () => window.removeEventListener(storageIssueEvent, listener);
}
