import { isDesktopShell } from './bridge';
import { saveFileDialog, type FileFilter } from './dialog';
import { safeFileName } from './fileName';
import { writeFile } from './fs';

const MIME_BY_EXTENSION: Record<string, string> = {
  png: 'image/png',
  pdf: 'application/pdf',
  json: 'application/json',
  csv: 'text/csv',
  txt: 'text/plain',
};

function mimeOf(fileName: string): string {
  const extension = fileName.slice(fileName.lastIndexOf('.') + 1).toLowerCase();
  return MIME_BY_EXTENSION[extension] ?? 'application/octet-stream';
}

// Chromium starts the download from the click; keep the URL alive long enough.
const REVOKE_AFTER_MS = 30_000;

function downloadInBrowser(fileName: string, bytes: Uint8Array): void {
  const blob = new Blob([bytes as BlobPart], { type: mimeOf(fileName) });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
}

/** Where saved bytes went: the chosen path, a browser download, or nowhere (cancelled). */
export type SaveOutcome = { kind: 'saved'; path: string } | { kind: 'downloaded' } | { kind: 'cancelled' };

/**
 * Saves bytes as a file the user picks. In the desktop shell: the save dialog,
 * then the file written whole. In a plain browser: a download link (the
 * browser decides where). Host failures reject with the host's text.
 */
export async function saveBytesWithOutcome(
  suggestedName: string, bytes: Uint8Array, filters: FileFilter[] = [],
): Promise<SaveOutcome> {
  const fileName = safeFileName(suggestedName);
  if (!isDesktopShell()) {
    downloadInBrowser(fileName, bytes);
    return { kind: 'downloaded' };
  }
  const path = await saveFileDialog({ defaultPath: fileName, filters });
  if (path === null) return { kind: 'cancelled' };
  await writeFile(path, bytes);
  return { kind: 'saved', path };
}

/** As saveBytesWithOutcome; true when written or downloading, false when cancelled. */
export async function saveBytesAs(suggestedName: string, bytes: Uint8Array, filters: FileFilter[] = []): Promise<boolean> {
  return (await saveBytesWithOutcome(suggestedName, bytes, filters)).kind !== 'cancelled';
}
