// Base64 for image bytes. The share card avoids reading Blobs: WebKitGTK was
// seen to fail reading a canvas's Blob with NotReadableError.
export { bytesToBase64 } from '../../host/canvasImage';

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
