// Makes the page's local storage throw, as a locked or full profile does.
// Undo with vi.restoreAllMocks().
import { vi } from 'vitest';

export function breakStorage(which: Array<'getItem' | 'setItem' | 'removeItem'> = ['getItem', 'setItem', 'removeItem']): void {
  for (const method of which) {
    vi.spyOn(Storage.prototype, method).mockImplementation(() => {
      throw new DOMException('storage unavailable', 'SecurityError');
    });
  }
}
