// html2canvas loads the pictures of the element it draws by itself: they are
// handed to it as data addresses so the canvas stays exportable.
import { canvasImageDataUrl } from './canvasImage';

/** Replaces the address of every picture under `root` that is not a data address with its data address. */
export async function inlineImages(root: HTMLElement): Promise<void> {
  const images = Array.from(root.querySelectorAll('img')).filter((img) => img.src !== '' && !img.src.startsWith('data:'));
  await Promise.all(
    images.map(async (img) => {
      img.src = await canvasImageDataUrl(img.src);
      await img.decode();
    }),
  );
}
