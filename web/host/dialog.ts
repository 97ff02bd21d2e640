import type { SaveDialogOptions } from './hostShapes';
import { invoke } from './invoke';

export type { FileFilter, SaveDialogOptions } from './hostShapes';

/** The shell's save dialog: the chosen path, or null when cancelled. */
export async function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const path = await invoke('plugin:dialog|save', { options });
  return typeof path === 'string' ? path : null;
}
