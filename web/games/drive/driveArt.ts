// The drive game's own pictures, drawn as small inline SVGs and decoded once
// per mounted scene: a gold and a blue sports car seen from above, a star
// coin, a barrier.
import { loadCanvasImage } from '../../host/canvasImage';

interface CarPaint {
  edge: string;
  shine: string;
  outline: string;
  roof: string;
  stripe: string;
}

const goldPaint: CarPaint = { edge: '#b8860b', shine: '#ffd34d', outline: '#7a5a00', roof: '#e6b422', stripe: '#fff3c4' };
// WebKitGTK's 2-D canvas has no filter, so the blue car is a sprite of its own.
const bluePaint: CarPaint = { edge: '#1c4f9c', shine: '#5aa7ff', outline: '#0d2f66', roof: '#3a7bd5', stripe: '#d8ecff' };

function carSvg(paint: CarPaint = goldPaint): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 190">
<defs><linearGradient id="b" x1="0" x2="1"><stop offset="0" stop-color="${paint.edge}"/><stop offset=".5" stop-color="${paint.shine}"/><stop offset="1" stop-color="${paint.edge}"/></linearGradient></defs>
<rect x="4" y="30" width="14" height="34" rx="5" fill="#222"/><rect x="82" y="30" width="14" height="34" rx="5" fill="#222"/>
<rect x="4" y="128" width="14" height="36" rx="5" fill="#222"/><rect x="82" y="128" width="14" height="36" rx="5" fill="#222"/>
<path d="M50 4 C78 4 90 24 90 52 L90 150 C90 174 76 186 50 186 C24 186 10 174 10 150 L10 52 C10 24 22 4 50 4Z" fill="url(#b)" stroke="${paint.outline}" stroke-width="3"/>
<path d="M24 58 Q50 44 76 58 L72 86 Q50 80 28 86Z" fill="#1d2b3a"/>
<path d="M28 128 Q50 134 72 128 L76 150 Q50 160 24 150Z" fill="#1d2b3a"/>
<rect x="30" y="90" width="40" height="34" rx="8" fill="${paint.roof}"/>
<rect x="45" y="8" width="10" height="176" fill="${paint.stripe}" opacity=".55"/>
<circle cx="24" cy="14" r="5" fill="#fffbe0"/><circle cx="76" cy="14" r="5" fill="#fffbe0"/>
<rect x="18" y="178" width="14" height="5" rx="2" fill="#d62828"/><rect x="68" y="178" width="14" height="5" rx="2" fill="#d62828"/>
</svg>`;
}

export const coinSvg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 68">
<ellipse cx="32" cy="38" rx="30" ry="29" fill="#a87400"/>
<circle cx="32" cy="32" r="30" fill="#ffc928" stroke="#c78c00" stroke-width="3"/>
<circle cx="32" cy="32" r="22" fill="none" stroke="#fff0a8" stroke-width="2" opacity=".8"/>
<path d="M32 14 L37 27 L51 27 L40 35 L44 49 L32 41 L20 49 L24 35 L13 27 L27 27Z" fill="#fff4b0" stroke="#c78c00" stroke-width="1.5"/>
</svg>`;

export const barrierSvg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 150 72">
<defs><pattern id="s" width="30" height="30" patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="15" height="30" fill="#e63946"/><rect x="15" width="15" height="30" fill="#fff"/></pattern></defs>
<rect x="18" y="30" width="10" height="42" fill="#555"/><rect x="122" y="30" width="10" height="42" fill="#555"/>
<rect x="4" y="6" width="142" height="34" rx="5" fill="url(#s)" stroke="#8b1e28" stroke-width="3"/>
<circle cx="14" cy="4" r="4" fill="#ffb703"/><circle cx="136" cy="4" r="4" fill="#ffb703"/>
</svg>`;

export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export interface DriveImage {
  image: HTMLImageElement;
  ready: boolean;
}

export interface DriveImages {
  car: DriveImage;
  blueCar: DriveImage;
  coin: DriveImage;
  barrier: DriveImage;
}

function decode(svg: string): DriveImage {
  const entry: DriveImage = { image: new Image(), ready: false };
  loadCanvasImage(svgDataUrl(svg)).then(
    (image) => {
      entry.image = image;
      entry.ready = true;
    },
    () => undefined,
  );
  return entry;
}

export function loadDriveImages(): DriveImages {
  return { car: decode(carSvg()), blueCar: decode(carSvg(bluePaint)), coin: decode(coinSvg), barrier: decode(barrierSvg) };
}
