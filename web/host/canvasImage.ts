// Every picture that is drawn into a canvas or a WebGL texture comes through
// here. The desktop shell's scheme has an opaque origin, so WebKit treats its
// pictures as foreign: loaded without CORS they taint the canvas (reading or
// exporting it throws) and WebGL refuses them. The scheme answers CORS
// requests, and data and blob addresses are readable as they are.

function isInline(src: string): boolean {
  return src.startsWith('data:') || src.startsWith('blob:');
}

/** The picture at `src`, decoded and safe to draw into a canvas that is read or exported later. */
export function loadCanvasImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    if (!isInline(src)) image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`picture ${src.startsWith('data:') ? 'data' : src} failed to load`));
    image.src = src;
  });
}

const CHUNK = 0x8000;

/** Base64 of bytes, without reading a Blob (WebKitGTK was seen to fail reading Blobs). */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(binary);
}

/** The picture at `src` as a data address, for renderers that load pictures themselves (html2canvas). */
export async function canvasImageDataUrl(src: string): Promise<string> {
  if (src.startsWith('data:')) return src;
  const response = await fetch(src);
  if (!response.ok) throw new Error(`picture ${src}: ${response.status}`);
  const type = response.headers.get('content-type')?.split(';')[0] || 'image/png';
  return `data:${type};base64,${bytesToBase64(new Uint8Array(await response.arrayBuffer()))}`;
}
