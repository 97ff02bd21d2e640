// One frame of the road on a 2D canvas context, from the snapshot alone.
import { driveIsRapidChallenge, driveTaskOf, type DriveSettings } from './driveSettings';
import type { DriveImages } from './driveArt';
import {
  arrivalLineY, carLength, changeLineY, coinBursts, cueBoxLabel, laneFraction, roadBand, roadScroll, targetY, type SceneTarget,
} from './driveSceneLayout';
import type { DriveSnapshot } from './driveSession';

export interface DriveFrame {
  w: number;
  h: number;
  snapshot: DriveSnapshot;
  config: DriveSettings;
  items: SceneTarget[];
  images: DriveImages;
  reducedMotion: boolean;
}

const REPEAT = 0.36;

function roundRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function drawRoad(ctx: CanvasRenderingContext2D, f: DriveFrame, x: (fraction: number) => number): void {
  const { w, h, config, snapshot } = f;
  const dual = config.mode === 'dual';
  const [left, right] = dual ? [0.27, 0.73] : [0.29, 0.71];
  const scroll = roadScroll(config, snapshot.elapsedMs, h);
  const period = REPEAT * h;
  const offset = scroll % period;

  ctx.fillStyle = '#17331f';
  ctx.fillRect(0, 0, w, h);
  ctx.fillStyle = '#2b2f36';
  ctx.fillRect(x(left), 0, x(right) - x(left), h);

  ctx.save();
  ctx.shadowColor = '#7df9ff';
  ctx.shadowBlur = 12;
  ctx.strokeStyle = '#bff8ff';
  ctx.lineWidth = 4;
  for (const edge of [left, right]) {
    ctx.beginPath();
    ctx.moveTo(x(edge), 0);
    ctx.lineTo(x(edge), h);
    ctx.stroke();
  }
  ctx.restore();

  const dashes: Array<[number, number, string]> = [[0.5, 4, 'rgba(255,255,255,0.85)']];
  if (dual) dashes.push([0.4, 2, 'rgba(255,255,255,0.4)'], [0.6, 2, 'rgba(255,255,255,0.4)']);
  for (const [fraction, width, colour] of dashes) {
    ctx.fillStyle = colour;
    for (let y = offset - period; y < h; y += period) ctx.fillRect(x(fraction) - width / 2, y, width, period * 0.5);
  }

  ctx.fillStyle = '#ffe08a';
  for (const fraction of [left - 0.05, right + 0.05]) {
    for (let y = offset - period; y < h; y += period) {
      ctx.beginPath();
      ctx.arc(x(fraction), y, Math.max(2, h * 0.006), 0, Math.PI * 2);
      ctx.fill();
    }
  }

  const line = arrivalLineY(h);
  ctx.save();
  ctx.setLineDash([8, 8]);
  ctx.strokeStyle = 'rgba(255,255,255,0.5)';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.moveTo(x(0.31), line);
  ctx.lineTo(x(0.69), line);
  ctx.stroke();
  ctx.restore();

  if (driveTaskOf(config) === 'rhythm') {
    const y = changeLineY(config, h);
    ctx.save();
    ctx.strokeStyle = '#ffb703';
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.moveTo(x(0.3), y);
    ctx.lineTo(x(0.7), y);
    ctx.stroke();
    ctx.fillStyle = '#ffb703';
    ctx.font = `bold ${Math.max(12, h * 0.022)}px sans-serif`;
    ctx.textBaseline = 'middle';
    ctx.fillText('换道线', x(0.7) + 6, y);
    ctx.restore();
  }
}

function drawCueBox(ctx: CanvasRenderingContext2D, f: DriveFrame, x: (fraction: number) => number, g: number, item: SceneTarget): void {
  const { config, h } = f;
  const dual = config.mode === 'dual';
  const centre = x(dual ? (item.target.car === 0 ? 0.4 : 0.6) : 0.5);
  const width = Math.min(180, 0.2 * g);
  const top = 0.29 * h - 45;
  ctx.save();
  ctx.fillStyle = item.target.car === 0 ? 'rgba(138,94,20,0.92)' : 'rgba(30,90,170,0.92)';
  roundRect(ctx, centre - width / 2, top, width, 90, 14);
  ctx.fill();
  ctx.fillStyle = '#fff';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.font = 'bold 40px sans-serif';
  ctx.fillText(item.lane === 0 ? '←' : '→', centre, top + 34);
  ctx.font = 'bold 16px sans-serif';
  ctx.fillText(cueBoxLabel(config, item.target.car, item.lane), centre, top + 72);
  ctx.restore();
}

function drawTarget(ctx: CanvasRenderingContext2D, f: DriveFrame, x: (fraction: number) => number, T: number, item: SceneTarget): void {
  const { config, h, images, snapshot } = f;
  const dual = config.mode === 'dual';
  const cx = x(laneFraction(dual, item.target.car, item.lane));
  const cy = targetY(config, item.target.arrivalMs, snapshot.elapsedMs, h);
  const rapid = driveIsRapidChallenge(config);
  if (item.target.kind === 'coin') {
    const cw = Math.max(30, 0.34 * T);
    const ch = (cw * 68) / 64;
    if (images.coin.ready) ctx.drawImage(images.coin.image, cx - cw / 2, cy - ch / 2, cw, ch);
    else if (rapid) {
      ctx.fillStyle = '#ffc928';
      ctx.beginPath();
      ctx.arc(cx, cy, cw / 2, 0, Math.PI * 2);
      ctx.fill();
    }
  } else {
    const bw = 1.4 * ((T * 100) / 190);
    const bh = (bw * 72) / 150;
    if (images.barrier.ready) ctx.drawImage(images.barrier.image, cx - bw / 2, cy - bh / 2, bw, bh);
    else if (rapid) {
      ctx.fillStyle = '#d62828';
      ctx.strokeStyle = '#ffe5e5';
      ctx.lineWidth = 2;
      ctx.fillRect(cx - bw / 2, cy - bh / 2, bw, bh);
      ctx.strokeRect(cx - bw / 2, cy - bh / 2, bw, bh);
    }
  }
}

function drawCars(ctx: CanvasRenderingContext2D, f: DriveFrame, x: (fraction: number) => number, T: number): void {
  const { config, h, images, snapshot } = f;
  const dual = config.mode === 'dual';
  const width = (T * 100) / 190;
  const cy = arrivalLineY(h) + 0.45 * T;
  for (const car of dual ? [0, 1] : [0]) {
    const cx = x(laneFraction(dual, car, snapshot.lanes[car]));
    ctx.save();
    ctx.fillStyle = 'rgba(0,0,0,0.35)';
    ctx.beginPath();
    ctx.ellipse(cx + 4, cy + 6, width * 0.55, T * 0.5, 0, 0, Math.PI * 2);
    ctx.fill();
    const sprite = car === 1 ? images.blueCar : images.car;
    if (sprite.ready) ctx.drawImage(sprite.image, cx - width / 2, cy - T / 2, width, T);
    else {
      ctx.fillStyle = car === 1 ? '#3a7bd5' : '#f2c230';
      roundRect(ctx, cx - width / 2, cy - T / 2, width, T, width * 0.3);
      ctx.fill();
    }
    ctx.restore();
  }
}

function drawBursts(ctx: CanvasRenderingContext2D, f: DriveFrame, x: (fraction: number) => number): void {
  const { config, h, snapshot } = f;
  const dual = config.mode === 'dual';
  const line = arrivalLineY(h);
  for (const burst of coinBursts(snapshot.trials, snapshot.elapsedMs)) {
    const cx = x(laneFraction(dual, burst.car, snapshot.lanes[burst.car]));
    ctx.save();
    ctx.globalAlpha = 1 - burst.age;
    ctx.fillStyle = '#ffd34d';
    for (let i = 0; i < 6; i += 1) {
      const angle = (i / 6) * Math.PI * 2;
      const r = 10 + burst.age * 50;
      ctx.beginPath();
      ctx.arc(cx + Math.cos(angle) * r, line + Math.sin(angle) * r, 4, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.font = 'bold 22px sans-serif';
    ctx.textAlign = 'center';
    ctx.fillText('+1', cx, line - 20 - burst.age * 65);
    ctx.restore();
  }
}

export function drawDriveScene(ctx: CanvasRenderingContext2D, f: DriveFrame): void {
  const { g, x0 } = roadBand(f.w, f.h);
  const x = (fraction: number) => x0 + fraction * g;
  const T = carLength(f.h, g, f.config.mode === 'dual');
  drawRoad(ctx, f, x);
  const reaction = driveTaskOf(f.config) === 'reaction';
  for (const item of f.items) {
    if (reaction) drawCueBox(ctx, f, x, g, item);
    drawTarget(ctx, f, x, T, item);
  }
  if (!f.reducedMotion) drawBursts(ctx, f, x);
  drawCars(ctx, f, x, T);
}
