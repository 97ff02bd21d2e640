// The scenes' pictures, each loaded once per page and kept by its address.
import { RepeatWrapping, SRGBColorSpace, Texture } from 'three';
import { loadImageTexture } from './imageTexture';
import arenaUrl from '../assets/sports/basketball-arena-hoopless-a-v2.svg?url';
import stadiumUrl from '../assets/sports/soccer-stadium-goalless-a-v2.svg?url';
import grassUrl from '../assets/sports/soccer-grass-albedo-a-v1.png?url';
import netUrl from '../assets/sports/soccer-net-hex-cc0.png?url';
import courtUrl from '../assets/sports/basketball-court-v1.svg?url';
import previewStadiumUrl from '../assets/sports/soccer-stadium-v1.svg?url';

export const sceneImages = {
  arena: arenaUrl,
  stadium: stadiumUrl,
  grass: grassUrl,
  net: netUrl,
  previewBasketball: courtUrl,
  previewSoccer: previewStadiumUrl,
} as const;

interface Entry {
  texture: Texture;
  loaded: boolean;
  waiters: ((texture: Texture) => void)[];
}
const cache = new Map<string, Entry>();

/**
 * The texture of an image address, the same object for every caller. It is
 * blank until the image arrives (and stays blank when it fails); `prepare`
 * runs once, on the first request; `onLoad` runs when the image is there.
 */
export function loadSceneTexture(url: string, prepare?: (texture: Texture) => void, onLoad?: (texture: Texture) => void): Texture {
  let entry = cache.get(url);
  if (!entry) {
    const created: Entry = { texture: new Texture(), loaded: false, waiters: [] };
    created.texture = loadImageTexture(url, (loaded) => {
      created.loaded = true;
      for (const waiter of created.waiters.splice(0)) waiter(loaded);
    }, () => {
      created.waiters.length = 0;
    });
    created.texture.colorSpace = SRGBColorSpace;
    created.texture.wrapS = RepeatWrapping;
    created.texture.wrapT = RepeatWrapping;
    prepare?.(created.texture);
    cache.set(url, created);
    entry = created;
  }
  if (onLoad) {
    if (entry.loaded) onLoad(entry.texture);
    else entry.waiters.push(onLoad);
  }
  return entry.texture;
}

/** Starts the loads of a sport's scene pictures. */
export function sportTextures(sport: 'basketball' | 'soccer'): Texture[] {
  return sport === 'basketball'
    ? [loadSceneTexture(sceneImages.arena)]
    : [loadSceneTexture(sceneImages.stadium), loadSceneTexture(sceneImages.grass)];
}
