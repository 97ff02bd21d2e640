// The shell's store plugin in memory, speaking the same protocol, with files
// kept as text so a test can plant a corrupt file and check it is untouched.
import type { FakeHost } from './fakeHost';

export interface FakeStoreFiles {
  /** path → file text, as the shell would hold it on disk. */
  files: Map<string, string>;
  /** Makes the named command reject with the text (e.g. { save: 'disk full' }). */
  failures: Map<string, string>;
  /** Data of the store loaded on a path, or undefined when none is loaded. */
  loaded(path: string): Record<string, unknown> | undefined;
}

interface OpenStore {
  path: string;
  data: Record<string, unknown>;
  defaults: Record<string, unknown>;
  autoSave: boolean;
}

export function installFakeStorePlugin(host: FakeHost, initial: Record<string, string> = {}): FakeStoreFiles {
  const files = new Map(Object.entries(initial));
  const failures = new Map<string, string>();
  const byRid = new Map<number, OpenStore>();
  const ridByPath = new Map<string, number>();
  let nextRid = 100;

  const readFile = (path: string): Record<string, unknown> => {
    const text = files.get(path);
    if (text === undefined) return {};
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch (e) {
      throw `failed to parse store file ${path}: ${(e as Error).message}`;
    }
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) throw `store file ${path} is not a JSON object`;
    return parsed as Record<string, unknown>;
  };
  const write = (store: OpenStore) => files.set(store.path, JSON.stringify(store.data, null, 2));
  const open = (args: unknown) => {
    const { rid } = args as { rid: number };
    const store = byRid.get(rid);
    if (!store) throw `store resource ${rid} not found`;
    return store;
  };
  // Automatic saving runs in the background: its failure (a failing `save`) is silent.
  const changed = (store: OpenStore) => {
    if (store.autoSave && !failures.has('save')) write(store);
  };
  const command = (name: string, body: (args: unknown) => unknown) =>
    host.handle(`plugin:store|${name}`, (args) => {
      const failure = failures.get(name);
      if (failure !== undefined) throw failure;
      return body(args);
    });

  command('load', (args) => {
    const { path, options } = args as { path: string; options?: { autoSave?: boolean | number; defaults?: Record<string, unknown> } };
    const known = ridByPath.get(path);
    if (known !== undefined) return known;
    const data = readFile(path);
    const rid = nextRid++;
    const defaults = options?.defaults ?? {};
    byRid.set(rid, { path, data: { ...defaults, ...data }, defaults, autoSave: options?.autoSave !== false && options?.autoSave !== undefined });
    ridByPath.set(path, rid);
    return rid;
  });
  command('get_store', (args) => ridByPath.get((args as { path: string }).path) ?? null);
  command('set', (args) => {
    const store = open(args);
    const { key, value } = args as { key: string; value: unknown };
    store.data[key] = value;
    changed(store);
    return null;
  });
  command('get', (args) => {
    const store = open(args);
    const { key } = args as { key: string };
    return key in store.data ? [store.data[key], true] : [null, false];
  });
  command('has', (args) => (args as { key: string }).key in open(args).data);
  command('delete', (args) => {
    const store = open(args);
    const { key } = args as { key: string };
    const had = key in store.data;
    delete store.data[key];
    changed(store);
    return had;
  });
  command('clear', (args) => {
    const store = open(args);
    store.data = {};
    changed(store);
    return null;
  });
  command('reset', (args) => {
    const store = open(args);
    store.data = { ...store.defaults };
    changed(store);
    return null;
  });
  command('keys', (args) => Object.keys(open(args).data));
  command('values', (args) => Object.values(open(args).data));
  command('entries', (args) => Object.entries(open(args).data));
  command('length', (args) => Object.keys(open(args).data).length);
  command('save', (args) => {
    write(open(args));
    return null;
  });
  command('reload', (args) => {
    const store = open(args);
    store.data = readFile(store.path);
    return null;
  });

  return {
    files,
    failures,
    loaded: (path) => {
      const rid = ridByPath.get(path);
      return rid === undefined ? undefined : byRid.get(rid)?.data;
    },
  };
}
