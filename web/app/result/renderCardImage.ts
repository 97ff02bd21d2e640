// Draws the hidden share card into a PNG with html2canvas, loaded on demand.

const CARD_WIDTH = 1080;
const CARD_HEIGHT = 1920;

async function fontsReady(): Promise<void> {
  const fonts = (document as Document & { fonts?: { ready?: Promise<unknown> } }).fonts;
  if (fonts?.ready) await fonts.ready;
}

function canvasToPng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

/** The PNG bytes of the card element; rejects when html2canvas fails or gives no image. */
export async function renderCardImage(element: HTMLElement): Promise<Uint8Array> {
  await fontsReady();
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
  const blob = await canvasToPng(canvas);
  if (!blob || blob.size === 0) throw new Error('no PNG data');
  return new Uint8Array(await blob.arrayBuffer());
}
