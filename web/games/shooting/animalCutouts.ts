// The animal cut-outs on the range's targets, drawn as painted plywood
// silhouettes facing left (the range mirrors them to face their way of travel).
// Shapes are given in fractions of the cut-out's width and height.

type Role = 'coat' | 'dark' | 'light' | 'accent';

type Shape =
  | { kind: 'ellipse'; role: Role; x: number; y: number; rx: number; ry: number; turn?: number }
  | { kind: 'poly'; role: Role; points: readonly (readonly [number, number])[] }
  | { kind: 'line'; role: Role; points: readonly (readonly [number, number])[]; width: number };

interface Animal {
  colors: Readonly<Record<Role, string>>;
  /** The silhouette, back to front. */
  shapes: readonly Shape[];
  /** The eye, drawn last. */
  eye: readonly [number, number];
}

const ellipse = (role: Role, x: number, y: number, rx: number, ry: number, turn = 0): Shape =>
  ({ kind: 'ellipse', role, x, y, rx, ry, turn });
const poly = (role: Role, ...points: [number, number][]): Shape => ({ kind: 'poly', role, points });
const line = (role: Role, width: number, ...points: [number, number][]): Shape => ({ kind: 'line', role, width, points });

/** A leg from the body down to the ground, as a tapering quad. */
const leg = (role: Role, x: number, top: number, width: number, bottom = 0.97): Shape =>
  poly(role, [x - width / 2, top], [x + width / 2, top], [x + width * 0.35, bottom], [x - width * 0.35, bottom]);

const animals: Readonly<Record<string, Animal>> = {
  'forest-boar-v1': {
    colors: { coat: '#5b4030', dark: '#37261b', light: '#8a6a50', accent: '#f1e6cf' },
    shapes: [
      leg('dark', 0.3, 0.6, 0.08), leg('dark', 0.72, 0.6, 0.08),
      poly('dark', [0.3, 0.2], [0.5, 0.12], [0.7, 0.16], [0.62, 0.3]),
      ellipse('coat', 0.56, 0.5, 0.36, 0.26),
      poly('coat', [0.28, 0.3], [0.06, 0.5], [0.03, 0.64], [0.12, 0.7], [0.34, 0.66]),
      poly('dark', [0.22, 0.34], [0.26, 0.18], [0.32, 0.33]),
      poly('light', [0.03, 0.56], [0.09, 0.55], [0.09, 0.7], [0.02, 0.68]),
      poly('accent', [0.1, 0.62], [0.16, 0.5], [0.14, 0.64]),
      line('coat', 0.015, [0.91, 0.44], [0.97, 0.52], [0.95, 0.6]),
      leg('coat', 0.38, 0.62, 0.09), leg('coat', 0.8, 0.6, 0.09),
    ],
    eye: [0.2, 0.45],
  },
  'forest-doe-v1': {
    colors: { coat: '#b07a48', dark: '#7c5230', light: '#ead2ae', accent: '#2a1d14' },
    shapes: [
      leg('dark', 0.45, 0.55, 0.06), leg('dark', 0.8, 0.55, 0.06),
      ellipse('coat', 0.62, 0.5, 0.28, 0.14),
      poly('coat', [0.4, 0.48], [0.24, 0.2], [0.34, 0.16], [0.52, 0.42]),
      ellipse('coat', 0.22, 0.2, 0.1, 0.07, -0.4),
      poly('coat', [0.15, 0.2], [0.04, 0.27], [0.08, 0.3], [0.2, 0.26]),
      ellipse('coat', 0.3, 0.08, 0.03, 0.08, 0.5),
      ellipse('coat', 0.24, 0.08, 0.03, 0.08, -0.1),
      ellipse('light', 0.62, 0.57, 0.2, 0.05),
      ellipse('light', 0.9, 0.43, 0.04, 0.05),
      leg('coat', 0.52, 0.56, 0.065), leg('coat', 0.86, 0.55, 0.065),
    ],
    eye: [0.2, 0.18],
  },
  'forest-elk-v1': {
    colors: { coat: '#7a5434', dark: '#4b3120', light: '#c9a57a', accent: '#e5d5b4' },
    shapes: [
      line('accent', 0.028, [0.26, 0.24], [0.3, 0.12], [0.4, 0.04]),
      line('accent', 0.022, [0.3, 0.13], [0.36, 0.1]),
      line('accent', 0.028, [0.2, 0.24], [0.14, 0.1], [0.04, 0.04]),
      line('accent', 0.022, [0.15, 0.12], [0.12, 0.02]),
      leg('dark', 0.45, 0.56, 0.07), leg('dark', 0.8, 0.56, 0.07),
      ellipse('coat', 0.62, 0.52, 0.3, 0.17),
      poly('dark', [0.36, 0.5], [0.22, 0.28], [0.34, 0.24], [0.5, 0.4]),
      ellipse('coat', 0.22, 0.32, 0.1, 0.075, -0.5),
      poly('coat', [0.15, 0.32], [0.04, 0.4], [0.08, 0.44], [0.2, 0.39]),
      ellipse('light', 0.88, 0.48, 0.06, 0.08),
      leg('coat', 0.52, 0.58, 0.075), leg('coat', 0.86, 0.56, 0.075),
    ],
    eye: [0.19, 0.3],
  },
  'forest-fox-v1': {
    colors: { coat: '#d8692a', dark: '#3a2418', light: '#f6ead8', accent: '#a9481b' },
    shapes: [
      ellipse('coat', 0.83, 0.58, 0.16, 0.09, 0.35),
      ellipse('light', 0.96, 0.66, 0.04, 0.05),
      leg('dark', 0.38, 0.6, 0.05), leg('dark', 0.64, 0.6, 0.05),
      ellipse('coat', 0.5, 0.54, 0.24, 0.15),
      poly('coat', [0.3, 0.42], [0.04, 0.5], [0.2, 0.6], [0.36, 0.56]),
      poly('coat', [0.2, 0.4], [0.22, 0.16], [0.28, 0.38]),
      poly('accent', [0.27, 0.4], [0.32, 0.18], [0.36, 0.42]),
      poly('light', [0.06, 0.5], [0.22, 0.56], [0.34, 0.66], [0.2, 0.6]),
      ellipse('dark', 0.045, 0.5, 0.018, 0.025),
      leg('dark', 0.44, 0.6, 0.05), leg('dark', 0.7, 0.6, 0.05),
    ],
    eye: [0.2, 0.46],
  },
  'forest-wolf-v1': {
    colors: { coat: '#6f747a', dark: '#3d4046', light: '#c4c6c4', accent: '#50545a' },
    shapes: [
      line('coat', 0.06, [0.78, 0.4], [0.9, 0.55], [0.93, 0.7]),
      leg('dark', 0.38, 0.55, 0.065), leg('dark', 0.68, 0.55, 0.065),
      ellipse('coat', 0.52, 0.48, 0.28, 0.17),
      poly('accent', [0.3, 0.3], [0.48, 0.28], [0.4, 0.62], [0.28, 0.6]),
      poly('coat', [0.3, 0.3], [0.04, 0.42], [0.06, 0.5], [0.26, 0.52], [0.36, 0.48]),
      poly('coat', [0.22, 0.3], [0.24, 0.1], [0.32, 0.3]),
      poly('light', [0.06, 0.47], [0.26, 0.5], [0.32, 0.6], [0.16, 0.54]),
      ellipse('dark', 0.045, 0.43, 0.02, 0.025),
      leg('coat', 0.44, 0.56, 0.07), leg('coat', 0.74, 0.55, 0.07),
    ],
    eye: [0.2, 0.37],
  },
  'forest-bear-v1': {
    colors: { coat: '#4a3426', dark: '#2c1f16', light: '#7a5c44', accent: '#a8886a' },
    shapes: [
      leg('dark', 0.32, 0.56, 0.12), leg('dark', 0.74, 0.56, 0.12),
      ellipse('coat', 0.56, 0.48, 0.38, 0.3),
      ellipse('coat', 0.18, 0.44, 0.14, 0.16),
      ellipse('coat', 0.2, 0.27, 0.045, 0.06),
      ellipse('coat', 0.11, 0.28, 0.04, 0.055),
      ellipse('accent', 0.07, 0.5, 0.07, 0.07),
      ellipse('dark', 0.03, 0.48, 0.025, 0.025),
      ellipse('light', 0.5, 0.34, 0.18, 0.08),
      leg('coat', 0.4, 0.58, 0.13), leg('coat', 0.82, 0.56, 0.13),
    ],
    eye: [0.15, 0.4],
  },
  'indoor-rabbit-v1': {
    colors: { coat: '#e6ded0', dark: '#b7a995', light: '#ffffff', accent: '#f3a5b6' },
    shapes: [
      ellipse('coat', 0.4, 0.16, 0.06, 0.16, -0.2),
      ellipse('accent', 0.4, 0.17, 0.025, 0.11, -0.2),
      ellipse('dark', 0.5, 0.18, 0.06, 0.16, 0.25),
      ellipse('coat', 0.58, 0.68, 0.32, 0.28),
      ellipse('light', 0.9, 0.72, 0.08, 0.08),
      ellipse('coat', 0.36, 0.42, 0.2, 0.16),
      ellipse('light', 0.24, 0.48, 0.08, 0.06),
      ellipse('dark', 0.36, 0.93, 0.14, 0.05),
      ellipse('accent', 0.17, 0.45, 0.025, 0.02),
    ],
    eye: [0.3, 0.38],
  },
  'indoor-duck-v1': {
    colors: { coat: '#f2c230', dark: '#d19a15', light: '#fff1a6', accent: '#f07a1e' },
    shapes: [
      ellipse('coat', 0.58, 0.64, 0.36, 0.24),
      poly('coat', [0.84, 0.5], [0.98, 0.36], [0.96, 0.58]),
      poly('coat', [0.28, 0.56], [0.2, 0.4], [0.34, 0.38], [0.44, 0.52]),
      ellipse('coat', 0.27, 0.3, 0.16, 0.15),
      poly('accent', [0.14, 0.3], [0.02, 0.33], [0.04, 0.4], [0.15, 0.38]),
      ellipse('dark', 0.62, 0.6, 0.2, 0.11, -0.15),
      ellipse('light', 0.5, 0.78, 0.2, 0.07),
      poly('accent', [0.46, 0.86], [0.4, 0.98], [0.58, 0.98], [0.54, 0.86]),
    ],
    eye: [0.24, 0.26],
  },
  'indoor-squirrel-v1': {
    colors: { coat: '#b4652d', dark: '#7e431a', light: '#f2d7b0', accent: '#d9884a' },
    shapes: [
      ellipse('accent', 0.76, 0.44, 0.2, 0.36, 0.25),
      ellipse('coat', 0.8, 0.26, 0.13, 0.16, 0.5),
      ellipse('coat', 0.44, 0.66, 0.2, 0.28),
      ellipse('light', 0.38, 0.7, 0.1, 0.18),
      ellipse('coat', 0.3, 0.3, 0.16, 0.14),
      poly('coat', [0.3, 0.2], [0.34, 0.04], [0.4, 0.2]),
      ellipse('dark', 0.15, 0.34, 0.03, 0.025),
      ellipse('dark', 0.42, 0.95, 0.16, 0.04),
      ellipse('coat', 0.26, 0.54, 0.06, 0.05),
    ],
    eye: [0.24, 0.27],
  },
  'indoor-raccoon-v1': {
    colors: { coat: '#8a8580', dark: '#2f2c2a', light: '#e9e4dc', accent: '#5b5652' },
    shapes: [
      line('coat', 0.1, [0.74, 0.5], [0.86, 0.46], [0.98, 0.5]),
      line('dark', 0.1, [0.84, 0.46], [0.88, 0.46]),
      line('dark', 0.1, [0.93, 0.48], [0.96, 0.49]),
      leg('dark', 0.34, 0.6, 0.06), leg('dark', 0.62, 0.6, 0.06),
      ellipse('coat', 0.5, 0.52, 0.26, 0.2),
      ellipse('coat', 0.2, 0.46, 0.13, 0.16),
      poly('coat', [0.16, 0.34], [0.18, 0.2], [0.26, 0.32]),
      poly('light', [0.12, 0.5], [0.02, 0.56], [0.14, 0.64], [0.26, 0.56]),
      ellipse('dark', 0.17, 0.44, 0.1, 0.05, 0.1),
      ellipse('dark', 0.025, 0.56, 0.018, 0.025),
      leg('coat', 0.4, 0.6, 0.065), leg('coat', 0.68, 0.6, 0.065),
    ],
    eye: [0.15, 0.43],
  },
  'indoor-fox-v1': {
    colors: { coat: '#ff7a2e', dark: '#3b2a20', light: '#fff4e6', accent: '#d85a1a' },
    shapes: [
      ellipse('coat', 0.84, 0.52, 0.15, 0.11, -0.3),
      ellipse('light', 0.96, 0.44, 0.04, 0.05),
      leg('dark', 0.36, 0.6, 0.05), leg('dark', 0.62, 0.6, 0.05),
      ellipse('coat', 0.5, 0.55, 0.25, 0.17),
      poly('coat', [0.3, 0.4], [0.04, 0.5], [0.2, 0.62], [0.36, 0.58]),
      poly('coat', [0.2, 0.4], [0.2, 0.12], [0.3, 0.36]),
      poly('accent', [0.27, 0.38], [0.33, 0.14], [0.37, 0.42]),
      poly('light', [0.06, 0.5], [0.22, 0.56], [0.36, 0.7], [0.2, 0.62]),
      ellipse('dark', 0.045, 0.5, 0.018, 0.025),
      leg('dark', 0.42, 0.6, 0.05), leg('dark', 0.68, 0.6, 0.05),
    ],
    eye: [0.2, 0.46],
  },
};

export const animalKeys = Object.keys(animals);

function trace(ctx: CanvasRenderingContext2D, shape: Shape, w: number, h: number): void {
  ctx.beginPath();
  if (shape.kind === 'ellipse') {
    ctx.ellipse(shape.x * w, shape.y * h, shape.rx * w, shape.ry * h, shape.turn ?? 0, 0, Math.PI * 2);
    return;
  }
  shape.points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x * w, y * h) : ctx.lineTo(x * w, y * h)));
  if (shape.kind === 'poly') ctx.closePath();
}

function paint(ctx: CanvasRenderingContext2D, shape: Shape, w: number, h: number, color: string, grow: number): void {
  trace(ctx, shape, w, h);
  if (shape.kind === 'line') {
    ctx.strokeStyle = color;
    ctx.lineWidth = shape.width * w + grow;
    ctx.stroke();
    return;
  }
  if (grow > 0) {
    ctx.strokeStyle = color;
    ctx.lineWidth = grow;
    ctx.stroke();
  }
  ctx.fillStyle = color;
  ctx.fill();
}

/**
 * Draws the cut-out named `key` over the whole canvas; true when the name is known.
 * A pale rim round the silhouette reads as the cut plywood edge.
 */
export function drawAnimal(ctx: CanvasRenderingContext2D, key: string, w: number, h: number): boolean {
  const animal = animals[key];
  if (!animal) return false;
  ctx.clearRect(0, 0, w, h);
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  const rim = Math.max(3, h * 0.035);
  for (const shape of animal.shapes) paint(ctx, shape, w, h, '#f4e9d2', rim);
  for (const shape of animal.shapes) paint(ctx, shape, w, h, animal.colors[shape.role], 0);
  // A soft top light gives the flat paint some body.
  ctx.globalCompositeOperation = 'source-atop';
  const shade = ctx.createLinearGradient(0, 0, 0, h);
  shade.addColorStop(0, 'rgba(255,255,255,0.16)');
  shade.addColorStop(1, 'rgba(0,0,0,0.22)');
  ctx.fillStyle = shade;
  ctx.fillRect(0, 0, w, h);
  ctx.globalCompositeOperation = 'source-over';
  const [ex, ey] = animal.eye;
  const r = h * 0.028;
  ctx.fillStyle = '#fffdf7';
  ctx.beginPath();
  ctx.arc(ex * w, ey * h, r * 1.5, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = '#15110d';
  ctx.beginPath();
  ctx.arc(ex * w - r * 0.3, ey * h, r, 0, Math.PI * 2);
  ctx.fill();
  return true;
}
