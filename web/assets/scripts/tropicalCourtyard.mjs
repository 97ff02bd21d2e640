/* global URL, console */
// Draws the fruit game's backdrop: a tropical courtyard at dusk, with arches,
// palms, hanging leaves and a tiled floor, 1600 x 900.
// Run with: node web/assets/scripts/tropicalCourtyard.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const W = 1600;
const H = 900;
const FLOOR = 640;
const f = (n) => n.toFixed(1);

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function palm(x, baseY, height, lean, seed) {
  const rnd = random(seed);
  const topX = x + lean;
  const topY = baseY - height;
  const parts = [
    `<path d="M${f(x - 14)} ${f(baseY)} Q ${f(x + lean * 0.2)} ${f(baseY - height * 0.5)} ${f(topX - 5)} ${f(topY)} L ${f(topX + 5)} ${f(topY)} Q ${f(x + lean * 0.3 + 12)} ${f(baseY - height * 0.5)} ${f(x + 14)} ${f(baseY)} Z" fill="#6b4a2e"/>`,
  ];
  for (let i = 0; i < 12; i += 1) {
    const y = baseY - (height * i) / 12;
    parts.push(`<path d="M${f(x - 12 + (lean * i) / 12)} ${f(y)} h24" stroke="#4e3420" stroke-width="3"/>`);
  }
  for (let i = 0; i < 9; i += 1) {
    const angle = -160 + i * 40 + (rnd() - 0.5) * 16;
    const length = 150 + rnd() * 60;
    const a = (angle * Math.PI) / 180;
    const ex = topX + Math.cos(a) * length;
    const ey = topY + Math.sin(a) * length * 0.6 + 50;
    const mx = topX + Math.cos(a) * length * 0.5;
    const my = topY + Math.sin(a) * length * 0.5 - 26;
    const green = ['#2f7d4a', '#3c9a55', '#25683d'][i % 3];
    parts.push(`<path d="M${f(topX)} ${f(topY)} Q ${f(mx)} ${f(my - 20)} ${f(ex)} ${f(ey)} Q ${f(mx)} ${f(my + 18)} ${f(topX)} ${f(topY)} Z" fill="${green}"/>`);
  }
  return parts.join('');
}

function arches() {
  const parts = [`<rect x="0" y="250" width="${W}" height="${FLOOR - 250}" fill="#c9825a"/>`];
  const count = 6;
  const span = W / count;
  for (let i = 0; i < count; i += 1) {
    const cx = span * (i + 0.5);
    const w = span * 0.56;
    parts.push(
      `<path d="M${f(cx - w / 2)} ${FLOOR} V 390 A ${f(w / 2)} ${f(w / 2)} 0 0 1 ${f(cx + w / 2)} 390 V ${FLOOR} Z" fill="#2a3b4f"/>`,
      `<path d="M${f(cx - w / 2)} ${FLOOR} V 390 A ${f(w / 2)} ${f(w / 2)} 0 0 1 ${f(cx + w / 2)} 390 V ${FLOOR} Z" fill="url(#archGlow)"/>`,
      `<rect x="${f(cx + span / 2 - 16)}" y="250" width="32" height="${FLOOR - 250}" fill="#b06d48"/>`,
    );
  }
  parts.push(`<rect x="0" y="236" width="${W}" height="26" fill="#8e4e33"/>`);
  return parts.join('');
}

function floor() {
  const parts = [`<rect x="0" y="${FLOOR}" width="${W}" height="${H - FLOOR}" fill="url(#floorShade)"/>`];
  for (let i = -14; i <= 14; i += 1) {
    const topX = W / 2 + i * 70;
    const bottomX = W / 2 + i * 190;
    parts.push(`<path d="M${f(topX)} ${FLOOR} L ${f(bottomX)} ${H}" stroke="#6e3d27" stroke-width="2" opacity="0.5"/>`);
  }
  for (let r = 1; r < 8; r += 1) {
    const y = FLOOR + (H - FLOOR) * (r / 8) ** 1.6;
    parts.push(`<path d="M0 ${f(y)} H ${W}" stroke="#6e3d27" stroke-width="2" opacity="0.45"/>`);
  }
  return parts.join('');
}

function hangingLeaves(seed) {
  const rnd = random(seed);
  const parts = [];
  for (let i = 0; i < 40; i += 1) {
    const x = rnd() * W;
    const length = 40 + rnd() * 110;
    const sway = (rnd() - 0.5) * 40;
    parts.push(`<path d="M${f(x)} 0 q ${f(sway)} ${f(length / 2)} ${f(sway / 2)} ${f(length)}" stroke="#2c6b3f" stroke-width="${f(2 + rnd() * 3)}" fill="none"/>`);
    parts.push(`<ellipse cx="${f(x + sway / 2)}" cy="${f(length)}" rx="${f(8 + rnd() * 8)}" ry="${f(5 + rnd() * 5)}" fill="#3c9a55"/>`);
  }
  return parts.join('');
}

const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${W}" height="${H}" viewBox="0 0 ${W} ${H}">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1e3c5a"/><stop offset="0.55" stop-color="#f08a5d"/><stop offset="1" stop-color="#ffd59e"/></linearGradient>
<linearGradient id="floorShade" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b8704a"/><stop offset="1" stop-color="#7a3f26"/></linearGradient>
<radialGradient id="archGlow" cx="0.5" cy="0.9" r="0.8"><stop offset="0" stop-color="#ffcf86" stop-opacity="0.55"/><stop offset="1" stop-color="#ffcf86" stop-opacity="0"/></radialGradient>
</defs>
<rect width="${W}" height="${H}" fill="url(#sky)"/>
<circle cx="${W * 0.7}" cy="210" r="70" fill="#ffe7b0" opacity="0.85"/>
${arches()}
${floor()}
${palm(150, FLOOR + 40, 520, 60, 3)}
${palm(1460, FLOOR + 60, 560, -80, 5)}
${palm(420, FLOOR + 10, 380, -30, 7)}
${palm(1210, FLOOR + 20, 400, 40, 9)}
${hangingLeaves(11)}
</svg>
`;

writeFileSync(fileURLToPath(new URL('../pictures/tropical-courtyard-v1.svg', import.meta.url)), svg);
console.log(`courtyard: ${svg.length} bytes`);
