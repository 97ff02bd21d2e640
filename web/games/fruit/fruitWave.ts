// Where the fruits of the current wave fly: each wave peaks exactly on its
// beat, so the picture alone tells the player when to cut.

/** Sprite order of both fruit sheets (5 columns by 4 rows). */
export const fruitKinds = [
  'apple', 'kiwi', 'peach', 'watermelon', 'banana',
  'pineapple', 'strawberry', 'hamimelon', 'lychee', 'orange',
  'grapes', 'mango', 'pear', 'lemon', 'cherry',
  'dragonfruit', 'coconut', 'pomegranate', 'blueberry', 'avocado',
] as const;

export type FruitKind = (typeof fruitKinds)[number];

export const FRUIT_SHEET_COLUMNS = 5;
export const FRUIT_SHEET_ROWS = 4;

export interface FruitFrame {
  /** Beat index of the wave, numbered like `EngineHit.index`. */
  index: number;
  member: number;
  kind: FruitKind;
  /** Centre, percent of the stage's width. */
  x: number;
  /** Centre, percent of the stage's height from the top. */
  y: number;
  rotation: number;
  scale: number;
  /** 0 is the front layer. */
  layer: number;
  sliced: boolean;
}

export interface FruitWaveInput {
  /** The engine's 1-based current beat; 0 in the lead-in. */
  beat: number;
  /** Fraction of the current beat, 0..1. */
  phase: number;
  combo: number;
  /** Beat indices whose wave was cut. */
  sliced: ReadonlySet<number>;
}

const MAX_FRUITS = 20;
const MAX_LAYERS = 4;

export function fruitCount(combo: number): number {
  return Math.min(MAX_FRUITS, 2 + Math.floor(Math.max(0, combo) / 5));
}

/** A repeatable value in 0..1 for the same input. */
export function fruitJitter(v: number): number {
  const s = Math.sin(v * 999.17) * 10000;
  return s - Math.floor(s);
}

/** Column and row of a kind on the fruit sheets. */
export function fruitSpriteCell(kind: FruitKind): { column: number; row: number } {
  const k = fruitKinds.indexOf(kind);
  return { column: k % FRUIT_SHEET_COLUMNS, row: Math.floor(k / FRUIT_SHEET_COLUMNS) };
}

/** Beat offset in −0.5..0.5 (0 on the beat) and the index of the nearest beat. */
export function nearestBeat(beat: number, phase: number): { offset: number; index: number } {
  const after = phase > 0.5;
  return { offset: after ? phase - 1 : phase, index: Math.max(0, beat - 1 + (after ? 1 : 0)) };
}

const mod = (value: number, by: number) => ((value % by) + by) % by;

export function fruitWave({ beat, phase, combo, sliced }: FruitWaveInput): FruitFrame[] {
  const count = fruitCount(combo);
  const { offset: n, index: a } = nearestBeat(beat, phase);
  const d = (2 * Math.abs(n)) ** 2;
  const layers = Math.min(MAX_LAYERS, Math.ceil(count / 5));
  const slots = Math.ceil(count / layers);
  const grow = 1 + 0.003 * Math.min(30, combo);
  const frames: FruitFrame[] = [];
  for (let m = 0; m < count; m += 1) {
    const r = m % layers;
    const c = Math.floor(m / layers);
    const u = fruitJitter(a * 17 + m * 5);
    const base = slots <= 1 ? 50 : 12 + (c / (slots - 1)) * 76;
    const spread = (r - (layers - 1) / 2) * 4.8;
    const wobble = (u - 0.5) * 5;
    frames.push({
      index: a,
      member: m,
      kind: fruitKinds[mod(a * 7 + m * 3, fruitKinds.length)],
      x: base + spread + wobble + n * (10 - 1.4 * r),
      y: 27 + 4.3 * r + d * (58 - 4.5 * r),
      rotation: mod(a * 37 + m * 31 + n * 260, 360),
      scale: (1.12 - 0.1 * r) * grow,
      layer: r,
      sliced: sliced.has(a),
    });
  }
  return frames;
}
