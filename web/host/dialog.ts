import { invoke } from './invoke';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

/** The shell's save dialog: the chosen path, or null when cancelled. */
export async function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const path = await invoke<string | null>('plugin:dialog|save', { options });
  return typeof path === 'string' ? path : null;
}
