/* global URL, console */
// Draws the fur-monster sprite: two fur monsters side by side on a transparent
// 1774 x 887 canvas. The left one is recoloured at run time, so its fur is a
// strongly saturated green and its eyes and mouth are unsaturated greys.
// Run with: node web/assets/scripts/furMonsterSprite.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const W = 1774;
const H = 887;

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const f = (n) => n.toFixed(1);

function hsl(h, s, l) {
  return `hsl(${h.toFixed(0)} ${s.toFixed(0)}% ${l.toFixed(0)}%)`;
}

/** One round fur body of strands around (cx, cy), radius r. */
function monster(cx, cy, r, hue, seed) {
  const rnd = random(seed);
  const parts = [];
  parts.push(`<ellipse cx="${cx}" cy="${cy + r * 0.05}" rx="${r * 0.92}" ry="${r * 0.88}" fill="${hsl(hue, 70, 32)}"/>`);
  // feet and ears keep the shape in one piece
  for (const side of [-1, 1]) {
    parts.push(`<ellipse cx="${cx + side * r * 0.42}" cy="${cy + r * 0.9}" rx="${r * 0.2}" ry="${r * 0.12}" fill="${hsl(hue, 72, 30)}"/>`);
    parts.push(`<path d="M${f(cx + side * r * 0.35)} ${f(cy - r * 0.7)} L${f(cx + side * r * 0.62)} ${f(cy - r * 1.08)} L${f(cx + side * r * 0.7)} ${f(cy - r * 0.55)} Z" fill="${hsl(hue, 75, 36)}"/>`);
  }
  const strands = 900;
  for (let i = 0; i < strands; i += 1) {
    const angle = rnd() * Math.PI * 2;
    const depth = Math.sqrt(rnd());
    const x0 = cx + Math.cos(angle) * r * 0.75 * depth;
    const y0 = cy + Math.sin(angle) * r * 0.72 * depth;
    const len = r * (0.12 + rnd() * 0.2);
    const bend = (rnd() - 0.5) * 0.9;
    const a1 = angle + bend;
    const x1 = x0 + Math.cos(a1) * len;
    const y1 = y0 + Math.sin(a1) * len + len * 0.15;
    const mx = (x0 + x1) / 2 + Math.cos(angle + Math.PI / 2) * len * bend * 0.4;
    const my = (y0 + y1) / 2 + Math.sin(angle + Math.PI / 2) * len * bend * 0.4;
    // lighter towards the top left, darker at the rim and bottom
    const light = 30 + 34 * (1 - depth * 0.6) + 14 * (-(Math.sin(angle) + Math.cos(angle)) / 2) * depth + rnd() * 10;
    const width = 3 + rnd() * 5;
    parts.push(`<path d="M${f(x0)} ${f(y0)} Q${f(mx)} ${f(my)} ${f(x1)} ${f(y1)}" stroke="${hsl(hue + (rnd() - 0.5) * 16, 68 + rnd() * 20, Math.min(70, light))}" stroke-width="${f(width)}" stroke-linecap="round" fill="none"/>`);
  }
  // face: unsaturated, so it turns grey instead of taking the palette colour
  for (const side of [-1, 1]) {
    const ex = cx + side * r * 0.28;
    const ey = cy - r * 0.12;
    parts.push(`<circle cx="${f(ex)}" cy="${f(ey)}" r="${f(r * 0.2)}" fill="#f4f4f4" stroke="#2a2a2a" stroke-width="6"/>`);
    parts.push(`<circle cx="${f(ex + side * r * 0.03)}" cy="${f(ey + r * 0.04)}" r="${f(r * 0.1)}" fill="#222222"/>`);
    parts.push(`<circle cx="${f(ex - r * 0.03)}" cy="${f(ey - r * 0.02)}" r="${f(r * 0.035)}" fill="#ffffff"/>`);
  }
  parts.push(`<path d="M${f(cx - r * 0.22)} ${f(cy + r * 0.28)} Q${f(cx)} ${f(cy + r * 0.5)} ${f(cx + r * 0.22)} ${f(cy + r * 0.28)} Z" fill="#3a3a3a" stroke="#2a2a2a" stroke-width="5"/>`);
  parts.push(`<path d="M${f(cx - r * 0.08)} ${f(cy + r * 0.3)} L${f(cx)} ${f(cy + r * 0.38)} L${f(cx + r * 0.08)} ${f(cy + r * 0.3)} Z" fill="#f0f0f0"/>`);
  return parts.join('');
}

const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">${monster(W / 4, H / 2 + 20, 330, 92, 7)}${monster((3 * W) / 4, H / 2 + 20, 330, 272, 11)}</svg>\n`;
const out = fileURLToPath(new URL('../pictures/fur-monster-sprite.svg', import.meta.url));
writeFileSync(out, svg);
console.log(`wrote ${out} (${svg.length} bytes)`);
