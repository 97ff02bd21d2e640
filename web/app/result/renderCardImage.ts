// Draws the hidden share card into a PNG with html2canvas, loaded on demand.
import { base64ToBytes } from './base64';
import { inlineImages } from '../../host/inlineImages';

const CARD_WIDTH = 1080;
const CARD_HEIGHT = 1920;

async function fontsReady(): Promise<void> {
  const fonts = (document as Document & { fonts?: { ready?: Promise<unknown> } }).fonts;
  if (fonts?.ready) await fonts.ready;
}

const PNG_DATA = 'data:image/png;base64,';

/** The canvas as PNG bytes; a data address rather than a Blob, which WebKitGTK failed to read. */
function canvasToPng(canvas: HTMLCanvasElement): Uint8Array {
  const url = canvas.toDataURL('image/png');
  if (!url.startsWith(PNG_DATA) || url.length === PNG_DATA.length) throw new Error('no PNG data');
  return base64ToBytes(url.slice(PNG_DATA.length));
}

/** The PNG bytes of the card element; rejects when html2canvas fails or gives no image. */
export async function renderCardImage(element: HTMLElement): Promise<Uint8Array> {
  await fontsReady();
  await inlineImages(element);
  const { default: html2canvas } = await import('html2canvas');
  const canvas = await html2canvas(element, {
    backgroundColor: '#050d1f',
    scale: 1,
    width: CARD_WIDTH,
    height: CARD_HEIGHT,
    windowWidth: CARD_WIDTH,
    windowHeight: CARD_HEIGHT,
    x: 0,
    y: 0,
    logging: false,
    onclone: (doc) => {
      // the card sits far left of the view; its clone is drawn at the origin
      const clone = doc.getElementById(element.id);
      if (clone) {
        clone.style.position = 'absolute';
        clone.style.left = '0px';
        clone.style.top = '0px';
      }
    },
  });
  return canvasToPng(canvas);
}
