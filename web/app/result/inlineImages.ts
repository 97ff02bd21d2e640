// The desktop shell serves the page from its own scheme, whose origin is
// opaque: WebKit treats every picture from it as foreign and refuses to export
// a canvas one was drawn into. Pictures carried as data addresses are not.
import { bytesToBase64 } from './base64';

/** Replaces the address of every picture under `root` that is not a data address with its data address. */
export async function inlineImages(root: HTMLElement): Promise<void> {
  const images = Array.from(root.querySelectorAll('img')).filter((img) => img.src !== '' && !img.src.startsWith('data:'));
  await Promise.all(
    images.map(async (img) => {
      const response = await fetch(img.src);
      if (!response.ok) throw new Error(`picture ${img.src}: ${response.status}`);
      const type = response.headers.get('content-type')?.split(';')[0] || 'image/png';
      img.src = `data:${type};base64,${bytesToBase64(new Uint8Array(await response.arrayBuffer()))}`;
      await img.decode();
    }),
  );
}
