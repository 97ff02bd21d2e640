import { invoke } from './invoke';
import type { HostStore, StoreOptions } from './types';

// The shell's key-value store plugin. Every call goes to the host: the page
// keeps no copy, so two stores opened on one path see the same data.

function storeOf(rid: number): HostStore {
  const call = <T>(command: string, args: Record<string, unknown> = {}) =>
    invoke<T>(`plugin:store|${command}`, { rid, ...args });
  return {
    async get<T>(key: string) {
      const [value, exists] = await call<[T | null, boolean]>('get', { key });
      return exists ? (value as T) : undefined;
    },
    set: (key, value) => call<void>('set', { key, value }),
    has: (key) => call<boolean>('has', { key }),
    delete: (key) => call<boolean>('delete', { key }),
    clear: () => call<void>('clear'),
    reset: () => call<void>('reset'),
    keys: () => call<string[]>('keys'),
    values: () => call<unknown[]>('values'),
    entries: <T>() => call<Array<[string, T]>>('entries'),
    length: () => call<number>('length'),
    save: () => call<void>('save'),
    reload: () => call<void>('reload'),
  };
}

/**
 * Opens a store file by name: the store the shell already holds for that path,
 * else a fresh load. A file that exists but cannot be parsed rejects.
 */
export async function loadStore(path: string, options?: StoreOptions): Promise<HostStore> {
  const existing = await invoke<number | null>('plugin:store|get_store', { path });
  if (typeof existing === 'number') return storeOf(existing);
  const rid = await invoke<number>('plugin:store|load', options ? { path, options } : { path });
  return storeOf(rid);
}
