// A test world for the front end's stores: a browser storage with a quota,
// optionally the desktop shell with its store plugin, and the storage issues
// reported meanwhile.
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { installFakeStorePlugin, type FakeStoreFiles } from '../../host/testing/fakeStorePlugin';
import { FakeStorage, installFakeStorage } from '../../host/testing/fakeStorage';
import { onStorageIssue } from '../storageIssues';

export interface StorageEnv {
  storage: FakeStorage;
  host?: FakeHost;
  plugin?: FakeStoreFiles;
  /** Messages of the storage issues reported, in order. */
  issues: string[];
  dispose(): void;
}

export function storageEnv(options: { shell: boolean; files?: Record<string, string>; cache?: Record<string, string> }): StorageEnv {
  const storage = new FakeStorage();
  for (const [key, value] of Object.entries(options.cache ?? {})) storage.setItem(key, value);
  const restoreStorage = installFakeStorage(storage);
  const host = options.shell ? installFakeHost() : undefined;
  const plugin = host ? installFakeStorePlugin(host, options.files ?? {}) : undefined;
  const issues: string[] = [];
  const stop = onStorageIssue((issue) => issues.push(issue.message));
  return {
    storage,
    host,
    plugin,
    issues,
    dispose() {
      stop();
      host?.uninstall();
      restoreStorage();
    },
  };
}
