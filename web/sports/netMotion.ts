// The nets' motion, on plain vertex arrays: the hoop net ripples down from a
// kick; the goal net is a field of damped springs pushed back around a kick.
// Nothing here allocates per frame.
import { clamp, goalFrame, hoopRim, lerp, type Vec3 } from './shotModel';

const TWO_PI = Math.PI * 2;

export const HOOP_NET_STRANDS = 20;
export const HOOP_NET_RINGS = 9;
export const HOOP_NET_LENGTH = 0.72;
export const HOOP_NET_SETTLE_S = 2.6;

/** Line-segment end points of the hoop net, relative to its hanging point. */
export function hoopNetSegments(): Float32Array {
  const vertex = (k: number, j: number): [number, number, number] => {
    const r = j / HOOP_NET_RINGS;
    const angle = (k % HOOP_NET_STRANDS) * TWO_PI / HOOP_NET_STRANDS + 0.34 * r;
    const radius = lerp(0.405, 0.235, r) * (1 - 0.035 * Math.sin(Math.PI * r));
    const y = -HOOP_NET_LENGTH * r - 0.045 * Math.sin(Math.PI * r);
    return [Math.cos(angle) * radius, y, Math.sin(angle) * radius];
  };
  const points: number[] = [];
  for (let j = 0; j < HOOP_NET_RINGS; j += 1) {
    for (let k = 0; k < HOOP_NET_STRANDS; k += 1) {
      points.push(...vertex(k, j), ...vertex(k, j + 1));
      points.push(...vertex(k, j), ...vertex(k + 1, j + 1));
    }
  }
  return new Float32Array(points);
}

export interface HoopNetMotion {
  kickAt: number;
  kicked: boolean;
  lastNow: number;
  cx: number;
  cz: number;
  shake: number;
}

export function hoopNetMotion(): HoopNetMotion {
  return { kickAt: 0, kicked: false, lastNow: 0, cx: 0, cz: 0, shake: 0 };
}

export function kickHoopNet(m: HoopNetMotion, point: Vec3, strength = 1.5): void {
  m.cx = clamp(point.x - hoopRim.x, -0.3, 0.3);
  m.cz = clamp(point.z - hoopRim.z, -0.3, 0.3);
  m.kickAt = m.lastNow;
  m.kicked = true;
  m.shake = Math.min(2.2, Math.max(m.shake, strength));
}

/** Writes this frame's vertex positions into `out` from the rest positions `base`. */
export function deformHoopNet(m: HoopNetMotion, base: Float32Array, out: Float32Array, now: number, shake: number): void {
  m.lastNow = now;
  if (!m.kicked || shake <= 0) {
    out.set(base);
    return;
  }
  const age = Math.max(0, (now - m.kickAt) / 1000);
  const direction = Math.atan2(m.cz, m.cx);
  for (let i = 0; i < base.length; i += 3) {
    const x = base[i];
    const y = base[i + 1];
    const z = base[i + 2];
    const u = clamp(-y / HOOP_NET_LENGTH, 0, 1);
    let p = Math.abs(Math.atan2(z, x) - direction) % TWO_PI;
    if (p > Math.PI) p = TWO_PI - p;
    const weight = 0.58 + 0.42 * Math.exp(-1.8 * p);
    const h = Math.max(0, age - 0.045 * u);
    const g = (1 - Math.exp(-19 * h)) * Math.exp(-2.4 * h) * shake * weight;
    const q = 1 - 0.068 * g * u;
    out[i] = x * q + m.cx * 0.018 * g * u;
    out[i + 1] = y - g * (0.075 + 0.19 * u);
    out[i + 2] = z * q + m.cz * 0.018 * g * u;
  }
  if (age > HOOP_NET_SETTLE_S) m.shake = 0;
}

export interface GoalNetPanel {
  name: 'back' | 'roof' | 'left' | 'right' | 'floor';
  start: number;
  count: number;
}

export interface GoalNetGeometry {
  positions: Float32Array;
  uvs: Float32Array;
  indices: number[];
  panels: GoalNetPanel[];
}

const { width, rearWidth, height, frontZ, backZ, depth } = goalFrame;
const halfAt = (l: number) => lerp(width / 2, rearWidth / 2, l);
const heightAt = (l: number) => lerp(height, height - 0.2, l);
const wrinkle = (a: number, b: number) => 0.012 * Math.sin(17 * a + 5 * b) * Math.sin(9 * b);

/** The five panels of the goal net in scene coordinates, gently sagging. */
export function goalNetGeometry(): GoalNetGeometry {
  const positions: number[] = [];
  const uvs: number[] = [];
  const indices: number[] = [];
  const panels: GoalNetPanel[] = [];
  const grid = (name: GoalNetPanel['name'], cols: number, rows: number, at: (a: number, b: number) => Vec3, span: [number, number]) => {
    const first = positions.length / 3;
    const start = indices.length;
    for (let r = 0; r <= rows; r += 1) {
      for (let c = 0; c <= cols; c += 1) {
        const p = at(c / cols, r / rows);
        positions.push(p.x, p.y, p.z);
        uvs.push((c / cols) * span[0], (r / rows) * span[1]);
      }
    }
    for (let r = 0; r < rows; r += 1) {
      for (let c = 0; c < cols; c += 1) {
        const a = first + r * (cols + 1) + c;
        const b = a + cols + 1;
        indices.push(a, b, a + 1, a + 1, b, b + 1);
      }
    }
    panels.push({ name, start, count: indices.length - start });
  };
  grid('back', 24, 14, (a, b) => {
    const hw = rearWidth / 2 - 0.05 * Math.sin(Math.PI * b);
    const top = heightAt(1);
    return {
      x: lerp(-hw, hw, a),
      y: Math.max(0.02, b * top - 0.5 * b * b * b * Math.sin(Math.PI * a)),
      z: backZ + 0.28 * Math.sin(Math.PI * a) * (1 - b) * (1 - b) + wrinkle(a, b),
    };
  }, [1, 1]);
  grid('roof', 24, 8, (a, b) => {
    const hw = halfAt(b);
    return {
      x: lerp(-hw, hw, a),
      y: heightAt(b) - 0.5 * Math.sin(Math.PI * a) * Math.sqrt(b) * (0.6 + 0.4 * b) + wrinkle(a, b),
      z: lerp(frontZ, backZ, b),
    };
  }, [1, 0.45]);
  for (const side of [-1, 1] as const) {
    grid(side < 0 ? 'left' : 'right', 10, 14, (a, b) => {
      const bow = 0.2 * Math.sin(Math.PI * a) * Math.sin(Math.PI * b);
      const top = heightAt(a) - 0.5 * Math.sqrt(a) * 0.05;
      return { x: side * (halfAt(a) - bow), y: b * top, z: lerp(frontZ, backZ, a) + wrinkle(b, a) };
    }, [0.4, 1]);
  }
  grid('floor', 24, 10, (a, b) => {
    const hw = halfAt(b);
    return { x: lerp(-hw, hw, a), y: 0.03, z: lerp(frontZ, backZ, b) };
  }, [1, 0.5]);
  return { positions: new Float32Array(positions), uvs: new Float32Array(uvs), indices, panels };
}

export interface GoalNetMotion {
  displacement: Float32Array;
  velocity: Float32Array;
  px: number;
  py: number;
  pz: number;
  impulse: number;
  previousNow: number | null;
  shake: number;
}

export function goalNetMotion(vertexCount: number): GoalNetMotion {
  return {
    displacement: new Float32Array(vertexCount),
    velocity: new Float32Array(vertexCount),
    px: 0, py: 1.25, pz: backZ,
    impulse: 0,
    previousNow: null,
    shake: 0,
  };
}

export function kickGoalNet(m: GoalNetMotion, point: Vec3, strength = 1.7): void {
  const limit = rearWidth / 2 - 0.18;
  m.px = clamp(point.x, -limit, limit);
  m.py = clamp(point.y, 0.2, height - 0.32);
  m.pz = backZ;
  m.impulse = Math.max(m.impulse, strength);
  m.shake = Math.min(2.65, Math.max(m.shake, strength));
}

export function deformGoalNet(m: GoalNetMotion, base: Float32Array, out: Float32Array, now: number): void {
  const dt = clamp((now - (m.previousNow ?? now)) / 1000, 1 / 240, 1 / 30);
  m.previousNow = now;
  const decay = Math.exp(-3.1 * dt);
  let largest = 0;
  for (let v = 0, i = 0; i < base.length; v += 1, i += 3) {
    const x = base[i];
    const y = base[i + 1];
    const z = base[i + 2];
    const l = clamp((frontZ - z) / depth, 0, 1);
    const H = heightAt(l);
    const D = halfAt(l);
    const f = clamp((x + D) / (2 * D), 0, 1);
    const h = clamp(y / Math.max(0.01, H), 0, 1);
    const sf = Math.sin(Math.PI * f);
    const sh = Math.sin(Math.PI * h);
    const sl = Math.sin(Math.PI * l);
    const mobility = Math.max(0.02, sf * sh, 0.56 * sl * sh, 0.48 * sf * sl);
    let velocity = m.velocity[v];
    if (m.impulse > 0) {
      const b = Math.hypot(0.82 * (x - m.px), 1.1 * (y - m.py), 1.75 * (z - m.pz));
      velocity -= m.impulse * 2.5 * Math.exp(-0.82 * b) * mobility;
    }
    let displacement = m.displacement[v];
    velocity = (velocity - 11 * displacement * dt) * decay;
    displacement = clamp(displacement + velocity * dt, -0.95, 0.12);
    m.velocity[v] = velocity;
    m.displacement[v] = displacement;
    largest = Math.max(largest, Math.abs(displacement), 0.08 * Math.abs(velocity));
    const w = Math.abs(displacement) * mobility;
    out[i] = x + (m.px - x) * w * 0.06;
    out[i + 1] = Math.max(0.022, y - 0.16 * w);
    out[i + 2] = z + displacement;
  }
  m.impulse = 0;
  if (largest < 0.0015) m.shake = 0;
}
