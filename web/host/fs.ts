import { invoke } from './invoke';

/** Writes bytes to a path that the save dialog returned; the file is written whole. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path) } });
}
