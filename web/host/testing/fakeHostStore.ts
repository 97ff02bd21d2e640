import type { HostStore } from '../types';

function tick(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** A key-value store file in memory, with the failures a real disk can show. */
export class FakeHostStore implements HostStore {
  data = new Map<string, unknown>();
  saves = 0;
  sets: string[] = [];
  gets: string[] = [];
  failOpen = false;
  failSet = false;
  failSave = false;
  /** Writes look successful but are lost. */
  dropWrites = false;
  /** Extra turns of the event loop that a get of this key takes. */
  getDelay = new Map<string, number>();

  constructor(initial: Record<string, unknown> = {}) {
    for (const [k, v] of Object.entries(initial)) this.data.set(k, structuredClone(v));
  }

  /** The loader handed to the training-data store. */
  open = async (): Promise<HostStore> => {
    await tick();
    if (this.failOpen) throw new Error('store file unreadable');
    return this;
  };

  value(key: string): unknown {
    return this.data.get(key);
  }

  async get<T = unknown>(key: string): Promise<T | undefined> {
    this.gets.push(key);
    for (let i = 0; i <= (this.getDelay.get(key) ?? 0); i++) await tick();
    const v = this.data.get(key);
    return v === undefined ? undefined : (structuredClone(v) as T);
  }
  async set(key: string, value: unknown): Promise<void> {
    await tick();
    if (this.failSet) throw new Error('disk full');
    this.sets.push(key);
    if (!this.dropWrites) this.data.set(key, structuredClone(value));
  }
  async save(): Promise<void> {
    await tick();
    if (this.failSave) throw new Error('disk full');
    this.saves += 1;
  }
  async has(key: string) {
    return this.data.has(key);
  }
  async delete(key: string) {
    return this.data.delete(key);
  }
  async clear() {
    this.data.clear();
  }
  async reset() {
    this.data.clear();
  }
  async keys() {
    return [...this.data.keys()];
  }
  async values() {
    return [...this.data.values()];
  }
  async entries<T = unknown>(): Promise<Array<[string, T]>> {
    return [...this.data.entries()] as Array<[string, T]>;
  }
  async length() {
    return this.data.size;
  }
  async reload() {}
}
