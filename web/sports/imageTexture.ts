// Scene textures from picture files, loaded as canvas pictures so WebGL may
// upload them in the desktop shell.
import { Texture } from 'three';
import { loadCanvasImage } from '../host/canvasImage';

/** A texture that is blank until its picture arrives; `onLoad` then runs, `onError` when it never does. */
export function loadImageTexture(url: string, onLoad?: (texture: Texture) => void, onError?: (error: unknown) => void): Texture {
  const texture = new Texture();
  loadCanvasImage(url).then(
    (image) => {
      texture.image = image;
      texture.needsUpdate = true;
      onLoad?.(texture);
    },
    (error: unknown) => onError?.(error),
  );
  return texture;
}

/** The texture once its picture is there. */
export function loadImageTextureAsync(url: string): Promise<Texture> {
  return new Promise((resolve, reject) => {
    loadImageTexture(url, resolve, reject);
  });
}
