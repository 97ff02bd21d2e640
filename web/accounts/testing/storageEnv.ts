// A test world for the front end's stores: a browser storage with a quota,
// optionally the desktop shell with its store plugin, and the storage issues
// reported meanwhile.
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { installFakeStorePlugin, type FakeStoreFiles } from '../../host/testing/fakeStorePlugin';
import { FakeStorage, installFakeStorage } from '../../host/testing/fakeStorage';
import { FakeTrainingFiles } from '../../host/testing/fakeTrainingFiles';
import { onStorageIssue } from '../../lib/storageIssues';
import { resetTrainingDataStore } from '../../records/trainingData';

export interface StorageEnv {
  storage: FakeStorage;
  host?: FakeHost;
  plugin?: FakeStoreFiles;
  /** The host's training files, in the shell. */
  training?: FakeTrainingFiles;
  /** Messages of the storage issues reported, in order. */
  issues: string[];
  dispose(): void;
}

export function storageEnv(options: {
  shell: boolean;
  files?: Record<string, string>;
  cache?: Record<string, string>;
  training?: FakeTrainingFiles;
}): StorageEnv {
  resetTrainingDataStore();
  const storage = new FakeStorage();
  for (const [key, value] of Object.entries(options.cache ?? {})) storage.setItem(key, value);
  const restoreStorage = installFakeStorage(storage);
  const host = options.shell ? installFakeHost() : undefined;
  const plugin = host ? installFakeStorePlugin(host, options.files ?? {}) : undefined;
  const training = host ? (options.training ?? new FakeTrainingFiles()).install(host) : undefined;
  const issues: string[] = [];
  const stop = onStorageIssue((issue) => issues.push(issue.message));
  return {
    storage,
    host,
    plugin,
    training,
    issues,
    dispose() {
      stop();
      host?.uninstall();
      restoreStorage();
    },
  };
}
