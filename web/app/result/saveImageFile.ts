import { saveBytesAs } from '../../host/saveFile';

/**
 * Saves image bytes where the user picks (the shell's save dialog) or as a
 * download in a plain browser. Answers the file name, or null when the user
 * cancelled; failures reject.
 */
export async function saveImageFile(bytes: Uint8Array, fileName: string, filterName: string, extension: string): Promise<string | null> {
  const saved = await saveBytesAs(fileName, bytes, [{ name: filterName, extensions: [extension] }]);
  return saved ? fileName : null;
}
