// The fur monsters: one sprite recoloured once per page into a 384 x 384
// canvas per palette colour. Fur is told from eyes by saturation; the fur's
// brightness rank becomes a shade that the palette colour is multiplied by.
import spriteUrl from '../../assets/pictures/fur-monster-sprite.svg';
import { loadCanvasImage } from '../../host/canvasImage';
import { colorPalette } from './colorModel';

export const FUR_SIZE = 384;
export const FUR_UNAVAILABLE = 'Fur canvas unavailable';

export interface FurAnalysis {
  pixels: Uint8ClampedArray;
  /** 0.4 .. 1.18 per pixel. */
  shade: Float32Array;
  /** 0 .. 1 per pixel: how much of it is fur. */
  mask: Float32Array;
}

/** Keeps only the largest connected solid shape (8-neighbourhood, alpha >= 4). */
export function isolateSprite(pixels: Uint8ClampedArray, width: number): Uint8ClampedArray {
  const count = pixels.length / 4;
  const height = count / width;
  if (!Number.isInteger(width) || width <= 0 || !Number.isInteger(height)) throw new Error('Invalid sprite dimensions');
  const solid = (i: number) => pixels[i * 4 + 3] >= 4;
  const region = new Int32Array(count).fill(-1);
  const queue = new Int32Array(count);
  let best = -1;
  let bestSize = 0;
  let regionId = 0;
  for (let start = 0; start < count; start += 1) {
    if (!solid(start) || region[start] !== -1) continue;
    let head = 0;
    let tail = 0;
    queue[tail++] = start;
    region[start] = regionId;
    while (head < tail) {
      const p = queue[head++];
      const x = p % width;
      const y = (p - x) / width;
      for (let dy = -1; dy <= 1; dy += 1) {
        const ny = y + dy;
        if (ny < 0 || ny >= height) continue;
        for (let dx = -1; dx <= 1; dx += 1) {
          const nx = x + dx;
          if ((dx === 0 && dy === 0) || nx < 0 || nx >= width) continue;
          const n = ny * width + nx;
          if (region[n] === -1 && solid(n)) {
            region[n] = regionId;
            queue[tail++] = n;
          }
        }
      }
    }
    if (tail > bestSize) {
      bestSize = tail;
      best = regionId;
    }
    regionId += 1;
  }
  const out = new Uint8ClampedArray(pixels);
  for (let i = 0; i < count; i += 1) if (region[i] !== best) out[i * 4 + 3] = 0;
  return out;
}

export function analyseFur(pixels: Uint8ClampedArray): FurAnalysis {
  const count = pixels.length / 4;
  const value = new Uint8Array(count);
  const mask = new Float32Array(count);
  const histogram = new Float64Array(256);
  let total = 0;
  for (let i = 0; i < count; i += 1) {
    const r = pixels[i * 4];
    const g = pixels[i * 4 + 1];
    const b = pixels[i * 4 + 2];
    const v = Math.max(r, g, b);
    const saturation = v === 0 ? 0 : (v - Math.min(r, g, b)) / v;
    value[i] = v;
    mask[i] = Math.min(1, Math.max(0, (saturation - 0.1) / 0.16));
    if (mask[i] > 0.9) {
      const weight = pixels[i * 4 + 3] / 255;
      histogram[v] += weight;
      total += weight;
    }
  }
  const percentile = new Float64Array(256);
  let below = 0;
  for (let v = 0; v < 256; v += 1) {
    percentile[v] = total === 0 ? v / 255 : (below + histogram[v] / 2) / total;
    below += histogram[v];
  }
  const shade = new Float32Array(count);
  for (let i = 0; i < count; i += 1) shade[i] = 0.4 + 0.78 * percentile[value[i]];
  return { pixels, shade, mask };
}

export function recolorFur(analysis: FurAnalysis, hex: string): Uint8ClampedArray {
  if (!/^#[0-9a-fA-F]{6}$/.test(hex)) throw new Error('Invalid fur palette color');
  const colour = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  const { pixels, shade, mask } = analysis;
  const out = new Uint8ClampedArray(pixels.length);
  for (let i = 0; i < shade.length; i += 1) {
    const o = i * 4;
    const luminance = 0.2126 * pixels[o] + 0.7152 * pixels[o + 1] + 0.0722 * pixels[o + 2];
    const s = shade[i];
    const m = mask[i];
    for (let c = 0; c < 3; c += 1) {
      const channel = colour[c];
      const tint = s <= 1 ? channel * s : channel + (255 - channel) * (s - 1);
      out[o + c] = Math.round(luminance * (1 - m) + tint * m);
    }
    out[o + 3] = pixels[o + 3];
  }
  return out;
}

const cache = new Map<string, HTMLCanvasElement>();
let preparing: Promise<void> | null = null;

export function getFurCanvas(id: string): HTMLCanvasElement | undefined {
  return cache.get(id);
}

function newCanvas(): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = FUR_SIZE;
  canvas.height = FUR_SIZE;
  return canvas;
}

async function prepare(): Promise<void> {
  const image = await loadCanvasImage(spriteUrl);
  const read = newCanvas().getContext('2d', { willReadFrequently: true });
  if (!read) throw new Error(FUR_UNAVAILABLE);
  const width = image.naturalWidth || image.width;
  const height = image.naturalHeight || image.height;
  read.drawImage(image, 1, 0, width / 2 - 2, height, 0, 0, FUR_SIZE, FUR_SIZE);
  const source = read.getImageData(0, 0, FUR_SIZE, FUR_SIZE).data;
  const analysis = analyseFur(isolateSprite(source, FUR_SIZE));
  for (const colour of colorPalette) {
    const canvas = newCanvas();
    const context = canvas.getContext('2d');
    if (!context) throw new Error(FUR_UNAVAILABLE);
    const data = context.createImageData(FUR_SIZE, FUR_SIZE);
    data.data.set(recolorFur(analysis, colour.hex));
    context.putImageData(data, 0, 0);
    cache.set(colour.id, canvas);
  }
}

/** The one preparation of the page, started on the first call and again after a failure. */
export function prepareFurCanvases(): Promise<void> {
  if (!preparing) {
    preparing = prepare().catch((error: unknown) => {
      cache.clear();
      preparing = null;
      throw error;
    });
  }
  return preparing;
}
