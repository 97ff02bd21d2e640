// A browser storage with a size quota and switchable read failures, installed
// as `window.localStorage` for a test.

export class FakeStorage implements Storage {
  /** What is stored, open to tests that plant or inspect entries directly. */
  readonly items = new Map<string, string>();
  /** Reads throw (as a storage the page may not read). */
  failReads = false;

  constructor(private quotaChars = Number.POSITIVE_INFINITY) {}

  get length(): number {
    return this.items.size;
  }
  setQuota(chars: number): void {
    this.quotaChars = chars;
  }
  private used(except?: string): number {
    let total = 0;
    for (const [key, value] of this.items) if (key !== except) total += key.length + value.length;
    return total;
  }
  getItem(key: string): string | null {
    if (this.failReads) throw new DOMException('The operation is insecure.', 'SecurityError');
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    const text = String(value);
    if (this.used(key) + key.length + text.length > this.quotaChars) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    this.items.set(key, text);
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
  clear(): void {
    this.items.clear();
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
}

/** Puts the storage in place of `window.localStorage`; returns the undo. */
export function installFakeStorage(storage: Storage): () => void {
  const previous = Object.getOwnPropertyDescriptor(window, 'localStorage');
  Object.defineProperty(window, 'localStorage', { configurable: true, get: () => storage });
  return () => {
    if (previous) Object.defineProperty(window, 'localStorage', previous);
    else delete (window as { localStorage?: Storage }).localStorage;
  };
}
