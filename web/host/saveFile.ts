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

/**
 * Saves bytes as a file the user picks. In the desktop shell: the save dialog,
 * then the file written whole; true when written, false when cancelled. In a
 * plain browser: a download link (the browser decides where), always true.
 * Host failures reject with the host's text.
 */
export async function saveBytesAs(suggestedName: string, bytes: Uint8Array, filters: FileFilter[] = []): Promise<boolean> {
  const fileName = safeFileName(suggestedName);
  if (!isDesktopShell()) {
    downloadInBrowser(fileName, bytes);
    return true;
  }
  const path = await saveFileDialog({ defaultPath: fileName, filters });
  if (path === null) return false;
  await writeFile(path, bytes);
  return true;
}
