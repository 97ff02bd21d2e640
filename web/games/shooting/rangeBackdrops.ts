// The two range pictures behind the targets, painted procedurally: an outdoor
// range at the forest's edge for the cannon and an indoor hall for paintball,
// whose back wall shows only through the opening in the middle band.
import { paintballBand } from './rangeModel';

export const rangeBackdropKeys = { cannon: 'cannon-range-clean-user-v1', paintball: 'paintball-range-no-laser' } as const;

/** A small seeded generator, so the pictures are the same on every run. */
export function seededRandom(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function gradient(ctx: CanvasRenderingContext2D, y0: number, y1: number, stops: [number, string][]): CanvasGradient {
  const g = ctx.createLinearGradient(0, y0, 0, y1);
  for (const [at, color] of stops) g.addColorStop(at, color);
  return g;
}

function drawOutdoorRange(ctx: CanvasRenderingContext2D, w: number, h: number): void {
  const random = seededRandom(7);
  ctx.fillStyle = gradient(ctx, 0, h * 0.5, [[0, '#7fb8e6'], [0.7, '#cfe6f2'], [1, '#f1ecd6']]);
  ctx.fillRect(0, 0, w, h);
  // Far hills, then the forest edge in two rows of firs.
  ctx.fillStyle = '#8fa9a0';
  ctx.beginPath();
  ctx.moveTo(0, h * 0.36);
  for (let x = 0; x <= w; x += w / 12) ctx.lineTo(x, h * (0.3 + 0.06 * Math.sin(x / w * 7 + 1)));
  ctx.lineTo(w, h * 0.5);
  ctx.lineTo(0, h * 0.5);
  ctx.fill();
  for (const [row, color, size] of [[0.4, '#3f6b45', 0.12], [0.45, '#2f5535', 0.15]] as const) {
    ctx.fillStyle = color;
    for (let x = -20; x < w + 40; x += w * 0.018 + random() * w * 0.02) {
      const top = h * (row - size * (0.7 + 0.5 * random()));
      const half = w * (0.012 + 0.01 * random());
      ctx.beginPath();
      ctx.moveTo(x, top);
      ctx.lineTo(x + half, h * row + 4);
      ctx.lineTo(x - half, h * row + 4);
      ctx.fill();
    }
  }
  // The meadow, a mown lane and the earth bank the targets run along.
  ctx.fillStyle = gradient(ctx, h * 0.44, h, [[0, '#7da24c'], [0.5, '#5f8a36'], [1, '#3f6526']]);
  ctx.fillRect(0, h * 0.44, w, h * 0.56);
  ctx.fillStyle = 'rgba(220, 230, 160, 0.22)';
  ctx.beginPath();
  ctx.moveTo(w * 0.44, h * 0.6);
  ctx.lineTo(w * 0.56, h * 0.6);
  ctx.lineTo(w * 0.78, h);
  ctx.lineTo(w * 0.22, h);
  ctx.fill();
  // The targets' feet stand on the top of the bank.
  ctx.fillStyle = gradient(ctx, h * 0.46, h * 0.54, [[0, '#8a6a44'], [1, '#5e4629']]);
  ctx.fillRect(0, h * 0.462, w, h * 0.07);
  ctx.fillStyle = '#4a381f';
  ctx.fillRect(0, h * 0.53, w, h * 0.008);
  for (let i = 0; i < 900; i += 1) {
    const x = random() * w;
    const y = h * (0.62 + 0.38 * random());
    ctx.strokeStyle = random() < 0.5 ? 'rgba(40,70,20,0.35)' : 'rgba(170,200,90,0.3)';
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    ctx.moveTo(x, y);
    ctx.lineTo(x + (random() - 0.5) * 6, y - 6 - random() * 10);
    ctx.stroke();
  }
}

function drawIndoorRange(ctx: CanvasRenderingContext2D, w: number, h: number): void {
  const left = paintballBand.left * w;
  const right = (paintballBand.left + paintballBand.width) * w;
  // The back wall seen through the opening: painted bunker panels under warm lamps.
  ctx.fillStyle = gradient(ctx, 0, h, [[0, '#2a2230'], [0.45, '#4b3a46'], [0.62, '#3a2c2a'], [1, '#1d1714']]);
  ctx.fillRect(0, 0, w, h);
  const random = seededRandom(11);
  const splats = ['#ff4fa3', '#3fd8ff', '#ffd23f', '#7cff6b', '#b46bff'];
  // Old paint on the back wall: a blot with a few drops round it.
  for (let i = 0; i < 22; i += 1) {
    ctx.fillStyle = splats[i % splats.length];
    ctx.globalAlpha = 0.18 + 0.18 * random();
    const x = left + random() * (right - left);
    const y = h * (0.12 + 0.42 * random());
    const r = 5 + random() * 12;
    ctx.beginPath();
    ctx.ellipse(x, y, r, r * (0.7 + 0.3 * random()), random() * Math.PI, 0, Math.PI * 2);
    ctx.fill();
    for (let d = 0; d < 5; d += 1) {
      const a = random() * Math.PI * 2;
      const reach = r * (1.3 + random());
      ctx.beginPath();
      ctx.arc(x + Math.cos(a) * reach, y + Math.sin(a) * reach, 1 + random() * 2.5, 0, Math.PI * 2);
      ctx.fill();
    }
  }
  ctx.globalAlpha = 1;
  for (let x = left; x < right; x += (right - left) / 7) {
    ctx.fillStyle = 'rgba(0,0,0,0.25)';
    ctx.fillRect(x, h * 0.08, 3, h * 0.52);
  }
  ctx.fillStyle = gradient(ctx, h * 0.6, h, [[0, '#5a4638'], [1, '#2a201a']]);
  ctx.fillRect(0, h * 0.6, w, h * 0.4);
  for (let i = 0; i < 4; i += 1) {
    const cx = left + ((i + 0.5) / 4) * (right - left);
    const glow = ctx.createRadialGradient(cx, h * 0.06, 4, cx, h * 0.06, h * 0.35);
    glow.addColorStop(0, 'rgba(255,214,160,0.55)');
    glow.addColorStop(1, 'rgba(255,214,160,0)');
    ctx.fillStyle = glow;
    ctx.fillRect(cx - h * 0.35, 0, h * 0.7, h * 0.45);
  }
  // The hall's front wall with its opening, and the shooting counter.
  ctx.fillStyle = gradient(ctx, 0, h, [[0, '#3b4350'], [1, '#232830']]);
  ctx.fillRect(0, 0, left, h);
  ctx.fillRect(right, 0, w - right, h);
  ctx.fillRect(left, 0, right - left, h * 0.06);
  ctx.fillStyle = '#ff7834';
  ctx.fillRect(left - 10, 0, 10, h);
  ctx.fillRect(right, 0, 10, h);
  ctx.fillStyle = 'rgba(255,255,255,0.06)';
  for (let y = h * 0.1; y < h; y += h * 0.12) {
    ctx.fillRect(0, y, left - 10, 3);
    ctx.fillRect(right + 10, y, w - right - 10, 3);
  }
  ctx.fillStyle = gradient(ctx, h * 0.8, h, [[0, '#6b5848'], [1, '#3c2f25']]);
  ctx.fillRect(0, h * 0.82, w, h * 0.18);
  ctx.fillStyle = '#8a7360';
  ctx.fillRect(0, h * 0.82, w, h * 0.012);
}

/** Paints the range picture of `key` over the whole canvas; false for an unknown name. */
export function drawRangeBackdrop(ctx: CanvasRenderingContext2D, key: string, w: number, h: number): boolean {
  if (key === rangeBackdropKeys.cannon) drawOutdoorRange(ctx, w, h);
  else if (key === rangeBackdropKeys.paintball) drawIndoorRange(ctx, w, h);
  else return false;
  return true;
}
