// The range's pictures as three.js textures, painted once per page and shared
// by every range built afterwards.
import { CanvasTexture, SRGBColorSpace, type Texture } from 'three';
import { drawAnimal } from './animalCutouts';
import { drawRangeBackdrop, rangeBackdropKeys } from './rangeBackdrops';
import type { TargetPicture } from './rangeModel';
import type { ShootingScene } from './shootingVariant';

const BACKDROP_SIZE = { width: 1710, height: 962 };
const CUTOUT_HEIGHT = 256;

const cache = new Map<string, Texture>();

function painted(key: string, width: number, height: number, paint: (ctx: CanvasRenderingContext2D) => void): Texture {
  const known = cache.get(key);
  if (known) return known;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (ctx) paint(ctx);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  texture.anisotropy = 12;
  cache.set(key, texture);
  return texture;
}

export function backdropTexture(scene: ShootingScene): Texture {
  const key = rangeBackdropKeys[scene];
  const { width, height } = BACKDROP_SIZE;
  return painted(key, width, height, (ctx) => drawRangeBackdrop(ctx, key, width, height));
}

export function cutoutTexture(picture: TargetPicture): Texture {
  const width = Math.round(CUTOUT_HEIGHT * picture.ratio);
  return painted(picture.key, width, CUTOUT_HEIGHT, (ctx) => drawAnimal(ctx, picture.key, width, CUTOUT_HEIGHT));
}
