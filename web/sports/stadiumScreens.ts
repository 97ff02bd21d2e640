// The football stadium's LED billboard with the organisation's name, colour
// and logo, and the hanging octagonal scoreboard that shows the combo.
import {
  BoxGeometry, CanvasTexture, CylinderGeometry, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial, Object3D,
  PlaneGeometry, SRGBColorSpace, TorusGeometry, type Scene,
} from 'three';
import { mergeStatic, type StaticPiece } from '../gameKit/mergeStatic';
import { loadOrgProfile } from '../accounts/orgProfile';
import { loadCanvasImage } from '../host/canvasImage';

export const NO_CANVAS_2D = 'Canvas 2D context is unavailable';
export const SCREEN_FONT = '"PingFang SC","Hiragino Sans GB","Microsoft YaHei",sans-serif';
const PIXELS_PER_UNIT = 300;
const PANEL_WIDTH = 990;
export const DEFAULT_BANNER_TEXT = 'Tempovia';
export const DEFAULT_BANNER_COLOUR = '#13a3a8';

export interface BannerLogo {
  width: number;
  height: number;
  source: CanvasImageSource;
}

export function createCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext('2d');
  } catch {
    return null;
  }
}

/** Paints the banner onto a canvas of 300 pixels per unit. */
export function paintBanner(ctx: CanvasRenderingContext2D, width: number, height: number, text: string, colour: string, logo?: BannerLogo): void {
  const panels = Math.ceil(width / PANEL_WIDTH);
  for (let i = 0; i < panels; i += 1) {
    const x = i * PANEL_WIDTH;
    let centre = x + PANEL_WIDTH / 2;
    let maxWidth = 900;
    if (i % 2 === 1) {
      ctx.fillStyle = colour;
      ctx.fillRect(x, 0, PANEL_WIDTH, height);
    } else {
      ctx.fillStyle = '#05070a';
      ctx.fillRect(x, 0, PANEL_WIDTH, height);
      if (logo && logo.width > 0 && logo.height > 0) {
        const aspect = logo.width / logo.height;
        let h = 0.66 * height;
        let w = h * aspect;
        if (w > 2.2 * h) {
          w = 2.2 * h;
          h = w / aspect;
        }
        ctx.drawImage(logo.source, x + 30, (height - h) / 2, w, h);
        centre += w / 2 + 8;
        maxWidth = 654;
      } else {
        ctx.fillStyle = colour;
        ctx.fillRect(x + 28, 0.22 * height, 14, 0.56 * height);
        centre += 12;
      }
    }
    ctx.fillStyle = '#ffffff';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.font = `900 ${Math.round(0.4 * height)}px ${SCREEN_FONT}`;
    ctx.fillText(text, centre, 0.52 * height, maxWidth);
    ctx.fillStyle = 'rgba(0,0,0,.65)';
    ctx.fillRect(x + PANEL_WIDTH - 3, 0, 3, height);
  }
  ctx.fillStyle = 'rgba(0,0,0,.22)';
  for (let y = 0; y < height; y += 4) ctx.fillRect(0, y, width, 1);
}

// The plain billboard is the same every round while the organisation stays: painted once.
let plainBanner: { key: string; texture: CanvasTexture } | undefined;

function plainBannerTexture(text: string, colour: string): CanvasTexture {
  const key = `${text}\n${colour}`;
  if (plainBanner?.key !== key) plainBanner = { key, texture: ledBannerTexture(26, 0.7, text, colour) };
  return plainBanner.texture;
}

export function ledBannerTexture(widthUnits: number, heightUnits: number, text: string, colour: string, logo?: BannerLogo): CanvasTexture {
  const canvas = createCanvas(Math.round(widthUnits * PIXELS_PER_UNIT), Math.round(heightUnits * PIXELS_PER_UNIT));
  const ctx = context2d(canvas);
  if (!ctx) throw new Error(NO_CANVAS_2D);
  paintBanner(ctx, canvas.width, canvas.height, text, colour, logo);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  texture.anisotropy = 16;
  return texture;
}

export function drawComboScreen(canvas: HTMLCanvasElement, combo: number, name: string): void {
  const ctx = context2d(canvas);
  if (!ctx) return;
  const { width: w, height: h } = canvas;
  const gradient = ctx.createLinearGradient(0, 0, 0, h);
  gradient.addColorStop(0, '#071428');
  gradient.addColorStop(1, '#030812');
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, w, h);
  ctx.fillStyle = '#0f2a55';
  ctx.fillRect(0, 0, w, 0.17 * h);
  ctx.textBaseline = 'middle';
  ctx.font = `800 ${Math.round(0.1 * h)}px ${SCREEN_FONT}`;
  ctx.fillStyle = '#ffffff';
  ctx.textAlign = 'left';
  ctx.fillText('连击  COMBO', 0.05 * w, 0.085 * h);
  ctx.fillStyle = '#8fc2ff';
  ctx.textAlign = 'right';
  ctx.fillText(name, 0.95 * w, 0.085 * h, w / 2);
  ctx.save();
  ctx.font = `900 ${0.58 * h}px -apple-system,${SCREEN_FONT}`;
  ctx.textAlign = 'center';
  ctx.fillStyle = combo >= 50 ? '#ffd34d' : '#ffffff';
  ctx.shadowColor = 'rgba(120,190,255,.9)';
  ctx.shadowBlur = 30;
  ctx.fillText(String(combo), 0.5 * w, 0.6 * h);
  ctx.restore();
  ctx.fillStyle = '#ffd34d';
  ctx.fillRect(0.3 * w, 0.9 * h, 0.4 * w, 0.03 * h);
  ctx.fillStyle = 'rgba(0,0,0,.25)';
  for (let y = 0; y < h; y += 3) ctx.fillRect(0, y, w, 1);
}

/** The billboard text and colour from the organisation profile. */
export function bannerIdentity(): { text: string; colour: string; logo?: string } {
  const profile = loadOrgProfile();
  const text = profile.name.trim() || DEFAULT_BANNER_TEXT;
  return { text, colour: profile.color ?? DEFAULT_BANNER_COLOUR, logo: profile.logo };
}

function screenMaterial(texture: CanvasTexture, brightness: number): MeshBasicMaterial {
  const material = new MeshBasicMaterial({ map: texture, toneMapped: false, fog: false });
  material.color.setScalar(brightness);
  return material;
}

/** Adds the billboard and the scoreboard; returns the scoreboard's combo setter. */
export function buildSoccerScreens(scene: Scene): (combo: number) => void {
  const { text, colour, logo } = bannerIdentity();
  const board = new Group();
  board.name = 'led-billboard';
  board.position.set(0, 0.43, -9.2);
  board.rotation.x = -0.14;
  board.add(new Mesh(new BoxGeometry(26, 0.78, 0.22), new MeshStandardMaterial({ color: 0x0b0d10, metalness: 0.6, roughness: 0.5 })));
  const face = new Mesh(new PlaneGeometry(25.97, 0.7), screenMaterial(plainBannerTexture(text, colour), 1.2));
  face.position.z = 0.111;
  board.add(face);
  scene.add(board);
  const strip = new Mesh(new PlaneGeometry(26.2, 0.7), new MeshBasicMaterial({ color: 0x000000, transparent: true, opacity: 0.35, depthWrite: false }));
  strip.rotation.x = -Math.PI / 2;
  strip.position.set(0, 0.006, -8.85);
  scene.add(strip);
  if (logo) {
    loadCanvasImage(logo).then((image) => {
      const material = face.material as MeshBasicMaterial;
      const previous = material.map;
      material.map = ledBannerTexture(26, 0.7, text, colour, { width: image.naturalWidth, height: image.naturalHeight, source: image });
      material.needsUpdate = true;
      // the plain banner stays with the page for later rounds
      if (previous !== plainBanner?.texture) previous?.dispose();
    }, () => undefined);
  }

  const comboCanvas = createCanvas(1024, 540);
  const comboTexture = new CanvasTexture(comboCanvas);
  comboTexture.colorSpace = SRGBColorSpace;
  comboTexture.anisotropy = 16;
  let shown = 0;
  drawComboScreen(comboCanvas, shown, text);
  const drum = new Group();
  drum.name = 'combo-scoreboard';
  drum.position.set(0, 3.45, -5.3);
  drum.rotation.y = Math.PI / 8;
  const metal = new MeshStandardMaterial({ color: 0x15181d, metalness: 0.7, roughness: 0.45 });
  const faceMaterial = screenMaterial(comboTexture, 1.15);
  const sideWidth = 2 * Math.tan(Math.PI / 8) + 0.02;
  // the drum never changes shape: one draw for its metal, one for its eight screens
  const casing: StaticPiece[] = [];
  const screens: StaticPiece[] = [];
  const onSide = (a: number, out: number) => {
    const placement = new Object3D();
    placement.rotation.y = a;
    placement.position.set(Math.sin(a) * out, 0, Math.cos(a) * out);
    return placement;
  };
  const sideBox = new BoxGeometry(sideWidth, 0.9, 0.14);
  const screenFace = new PlaneGeometry(0.7684, 0.74);
  for (let i = 0; i < 8; i += 1) {
    const a = (i * Math.PI) / 4;
    casing.push({ geometry: sideBox, placement: onSide(a, 1) });
    screens.push({ geometry: screenFace, placement: onSide(a, 1.075) });
  }
  const at = (y: number) => {
    const placement = new Object3D();
    placement.position.y = y;
    return placement;
  };
  casing.push(
    { geometry: new CylinderGeometry(0.98, 0.98, 0.06, 8), placement: at(-0.43) },
    { geometry: new CylinderGeometry(0.9, 0.95, 0.25, 8), placement: at(0.52) },
  );
  drum.add(new Mesh(mergeStatic(casing), metal), new Mesh(mergeStatic(screens), faceMaterial));
  const ring = new Mesh(new TorusGeometry(1.06, 0.012, 8, 64), new MeshBasicMaterial({ color: 0x6fb6ff, toneMapped: false }));
  ring.rotation.x = Math.PI / 2;
  ring.position.y = -0.44;
  drum.add(ring);
  scene.add(drum);
  const cableMaterial = new MeshStandardMaterial({ color: 0x22262c });
  for (const deg of [45, 135, 225, 315]) {
    const a = (deg * Math.PI) / 180;
    const cable = new Mesh(new CylinderGeometry(0.012, 0.012, 30, 6), cableMaterial);
    cable.position.set(Math.cos(a) * 0.7, 4.1 + 15, -5.3 + Math.sin(a) * 0.7);
    scene.add(cable);
  }
  return (combo: number) => {
    if (combo === shown) return;
    shown = combo;
    drawComboScreen(comboCanvas, combo, text);
    comboTexture.needsUpdate = true;
  };
}
