import { invoke } from './invoke';
import type { HostStore, StoreOptions } from './types';

// The shell's key-value store plugin. Every call goes to the host: the page
// keeps no copy, so two stores opened on one path see the same data.

function storeOf(rid: number): HostStore {
  return {
    async get<T>(key: string) {
      const [value, exists] = await invoke('plugin:store|get', { rid, key });
      return exists ? (value as T) : undefined;
    },
    set: (key, value) => invoke('plugin:store|set', { rid, key, value }),
    has: (key) => invoke('plugin:store|has', { rid, key }),
    delete: (key) => invoke('plugin:store|delete', { rid, key }),
    clear: () => invoke('plugin:store|clear', { rid }),
    reset: () => invoke('plugin:store|reset', { rid }),
    keys: () => invoke('plugin:store|keys', { rid }),
    values: () => invoke('plugin:store|values', { rid }),
    entries: <T>() => invoke('plugin:store|entries', { rid }) as Promise<Array<[string, T]>>,
    length: () => invoke('plugin:store|length', { rid }),
    save: () => invoke('plugin:store|save', { rid }),
    reload: () => invoke('plugin:store|reload', { rid }),
  };
}

/**
 * Opens a store file by name: the store the shell already holds for that path,
 * else a fresh load. A file that exists but cannot be parsed rejects.
 */
export async function loadStore(path: string, options?: StoreOptions): Promise<HostStore> {
  const existing = await invoke('plugin:store|get_store', { path });
  if (typeof existing === 'number') return storeOf(existing);
  const rid = await invoke('plugin:store|load', options ? { path, options } : { path });
  return storeOf(rid);
}
