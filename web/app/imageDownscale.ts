// Branding pictures live inline in one browser-storage entry that shares the
// quota with the training-data recovery cache, so large pictures are redrawn
// smaller before they are kept.

/** Longest side a stored logo or QR picture keeps, in pixels. */
export const orgImageMaxSide = 512;

/** Size that fits within `maxSide` keeping the aspect ratio; never enlarges. */
export function fitWithin(width: number, height: number, maxSide: number): { width: number; height: number } {
  const scale = Math.min(1, maxSide / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/** The smaller of the original and its redrawn form; `redraw` gives nothing where canvases are unavailable. */
export function pickSmaller(original: string, redrawn: string | undefined): string {
  return redrawn !== undefined && redrawn.length < original.length ? redrawn : original;
}

function loadImage(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // A picture the engine never finishes decoding is kept as it came.
    const timer = setTimeout(() => reject(new Error('image not decoded')), 5000);
    image.onload = () => {
      clearTimeout(timer);
      resolve(image);
    };
    image.onerror = () => {
      clearTimeout(timer);
      reject(new Error('image unreadable'));
    };
    image.src = dataUrl;
  });
}

/** Redraws a picture within `maxSide` as PNG, keeping whichever data URL is shorter. */
export async function downscaleImageDataUrl(dataUrl: string, maxSide = orgImageMaxSide): Promise<string> {
  try {
    const image = await loadImage(dataUrl);
    const size = fitWithin(image.naturalWidth || image.width, image.naturalHeight || image.height, maxSide);
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext('2d');
    if (!context) return dataUrl;
    context.drawImage(image, 0, 0, size.width, size.height);
    return pickSmaller(dataUrl, canvas.toDataURL('image/png'));
  } catch {
    return dataUrl;
  }
}

export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('file unreadable'));
    reader.readAsDataURL(file);
  });
}
