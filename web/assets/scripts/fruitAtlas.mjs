/* global URL, console */
// Draws the two fruit sheets of the fruit game: 20 fruits on a 5 x 4 grid of
// 256 px cells, whole (fruit-atlas-v2-20.svg) and cut open
// (fruit-sliced-atlas-v2-20.svg), in the kind order the game indexes by.
// Run with: node web/assets/scripts/fruitAtlas.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const CELL = 256;
const COLUMNS = 5;
const ROWS = 4;
const C = CELL / 2;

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

/** A radial gradient id with a light spot up-left, made once per colour pair. */
const gradients = new Map();
function shade(light, dark) {
  const key = `${light}-${dark}`;
  if (!gradients.has(key)) gradients.set(key, `g${gradients.size}`);
  return `url(#${gradients.get(key)})`;
}
function gradientDefs() {
  return [...gradients.entries()]
    .map(([key, id]) => {
      const [light, dark] = key.split('-');
      return `<radialGradient id="${id}" cx="0.36" cy="0.32" r="0.75"><stop offset="0" stop-color="${light}"/><stop offset="1" stop-color="${dark}"/></radialGradient>`;
    })
    .join('');
}

const circle = (x, y, r, fill, extra = '') => `<circle cx="${f(x)}" cy="${f(y)}" r="${f(r)}" fill="${fill}" ${extra}/>`;
const ellipse = (x, y, rx, ry, fill, extra = '') =>
  `<ellipse cx="${f(x)}" cy="${f(y)}" rx="${f(rx)}" ry="${f(ry)}" fill="${fill}" ${extra}/>`;
const path = (d, fill, extra = '') => `<path d="${d}" fill="${fill}" ${extra}/>`;
const shine = (x, y, rx, ry) => ellipse(x, y, rx, ry, '#ffffff', 'opacity="0.35"');
const stem = (x, y, length = 26, lean = 6) =>
  path(`M${f(x)} ${f(y)} q${f(lean / 2)} ${f(-length / 2)} ${f(lean)} ${f(-length)}`, 'none', 'stroke="#5b3a1e" stroke-width="7" stroke-linecap="round"');
const leaf = (x, y, angle, size = 34, color = '#4caf50') =>
  `<path transform="translate(${f(x)} ${f(y)}) rotate(${angle})" d="M0 0 C${f(size * 0.3)} ${f(-size * 0.5)} ${f(size * 0.9)} ${f(-size * 0.45)} ${f(size)} 0 C${f(size * 0.7)} ${f(size * 0.35)} ${f(size * 0.25)} ${f(size * 0.3)} 0 0 Z" fill="${color}"/>`;

function dots(seed, count, cx, cy, rx, ry, r, fill, extra = '') {
  const rnd = random(seed);
  const out = [];
  for (let i = 0; i < count; i += 1) {
    const a = rnd() * Math.PI * 2;
    const d = Math.sqrt(rnd());
    out.push(circle(cx + Math.cos(a) * rx * d, cy + Math.sin(a) * ry * d, r * (0.7 + rnd() * 0.5), fill, extra));
  }
  return out.join('');
}

/** Seeds on a ring, pointing outwards. */
function seedRing(count, cx, cy, radius, length, width, fill) {
  const out = [];
  for (let i = 0; i < count; i += 1) {
    const angle = (i / count) * 360;
    out.push(`<ellipse transform="translate(${f(cx)} ${f(cy)}) rotate(${f(angle)}) translate(${f(radius)} 0)" rx="${f(length)}" ry="${f(width)}" fill="${fill}"/>`);
  }
  return out.join('');
}

function segments(count, cx, cy, r, skin, pith, flesh) {
  const out = [circle(cx, cy, r, skin), circle(cx, cy, r * 0.9, pith)];
  for (let i = 0; i < count; i += 1) {
    const a0 = (i / count) * Math.PI * 2 + 0.05;
    const a1 = ((i + 1) / count) * Math.PI * 2 - 0.05;
    const rr = r * 0.84;
    out.push(
      path(
        `M${f(cx + Math.cos(a0) * 5)} ${f(cy + Math.sin(a0) * 5)} L${f(cx + Math.cos(a0) * rr)} ${f(cy + Math.sin(a0) * rr)} A${f(rr)} ${f(rr)} 0 0 1 ${f(cx + Math.cos(a1) * rr)} ${f(cy + Math.sin(a1) * rr)} Z`,
        flesh,
      ),
    );
  }
  return out.join('');
}

// Each fruit: `whole` drawn around the cell centre, `cut` its cross-section
// (also around the centre); the cut sprite shows the section as two halves.
const fruits = {
  apple: {
    whole: () =>
      path(`M${C} 92 C 96 66 46 86 50 136 C 54 190 100 214 ${C} 200 C 156 214 202 190 206 136 C 210 86 160 66 ${C} 92 Z`, shade('#ff7a6b', '#b3121d')) +
      stem(C, 94) + leaf(C + 6, 72, -25) + shine(92, 116, 16, 24),
    cut: () =>
      circle(C, C, 82, '#c8232c') + circle(C, C, 76, '#fff4d6') + path(`M${C} 100 l10 20 l20 8 l-20 8 l-10 20 l-10 -20 l-20 -8 l20 -8 Z`, '#f2deb0') +
      ellipse(C - 8, C, 4, 8, '#5b3a1e') + ellipse(C + 8, C, 4, 8, '#5b3a1e'),
  },
  kiwi: {
    whole: () => ellipse(C, C, 88, 70, shade('#a77b4a', '#5e4126')) + dots(3, 90, C, C, 84, 66, 1.6, '#3d2a17', 'opacity="0.55"'),
    cut: () =>
      circle(C, C, 82, '#6b4a2b') + circle(C, C, 76, shade('#b6e35a', '#5e9d1e')) + circle(C, C, 24, '#f4f7d8') +
      seedRing(26, C, C, 34, 5, 2.2, '#1e1a12'),
  },
  peach: {
    whole: () =>
      circle(C, C + 6, 84, shade('#ffd1a1', '#f06a4f')) + path(`M${C} 52 C 112 100 112 170 ${C} 212`, 'none', 'stroke="#d95a45" stroke-width="4" opacity="0.6"') +
      leaf(C + 2, 56, -30, 40) + shine(96, 108, 18, 24),
    cut: () => circle(C, C, 82, '#f0744f') + circle(C, C, 75, shade('#ffe09a', '#ffb347')) + ellipse(C, C, 26, 34, '#9c4a2a') + ellipse(C, C, 20, 28, '#b55f37'),
  },
  watermelon: {
    whole: () => {
      const stripes = [-60, -30, 0, 30, 60]
        .map((dx) => path(`M${C + dx} 52 C ${C + dx * 1.5} 100 ${C + dx * 1.5} 160 ${C + dx} 206`, 'none', 'stroke="#1f5e22" stroke-width="12" opacity="0.8"'))
        .join('');
      return (
        `<clipPath id="melon"><ellipse cx="${C}" cy="${C}" rx="96" ry="82"/></clipPath>` +
        ellipse(C, C, 96, 82, shade('#6fcf5a', '#2e7d32')) + `<g clip-path="url(#melon)">${stripes}</g>` + shine(90, 96, 18, 12)
      );
    },
    cut: () => circle(C, C, 88, '#2e7d32') + circle(C, C, 80, '#e9f5c9') + circle(C, C, 72, shade('#ff6f7d', '#e0263c')) + seedRing(12, C, C, 40, 6, 3.5, '#222'),
  },
  banana: {
    whole: () =>
      path(`M60 92 C 70 176 150 214 214 170 C 218 160 210 152 200 156 C 146 180 100 160 86 96 Z`, shade('#fff176', '#e6b800')) +
      path(`M56 86 l14 -6 l10 14 l-12 4 Z`, '#6d5224') + path('M208 158 l8 10 l-6 4 Z', '#4a3718'),
    cut: () =>
      [[-44, -14], [6, 18], [52, -10]].map(([dx, dy]) => circle(C + dx, C + dy, 34, '#f7e27a') + circle(C + dx, C + dy, 30, '#fff6cf') + seedRing(5, C + dx, C + dy, 8, 2, 1.5, '#8d7a4a')).join(''),
  },
  pineapple: {
    whole: () => {
      const grid = [];
      for (let i = -4; i <= 4; i += 1) {
        grid.push(path(`M${C + i * 22 - 50} 90 L${C + i * 22 + 50} 220`, 'none', 'stroke="#8a5a12" stroke-width="3" opacity="0.7"'));
        grid.push(path(`M${C + i * 22 + 50} 90 L${C + i * 22 - 50} 220`, 'none', 'stroke="#8a5a12" stroke-width="3" opacity="0.7"'));
      }
      return (
        [-40, -20, 0, 20, 40].map((a) => leaf(C, 92, -90 + a, 60, '#3f8f3a')).join('') +
        `<clipPath id="pine"><ellipse cx="${C}" cy="156" rx="58" ry="72"/></clipPath>` +
        ellipse(C, 156, 58, 72, shade('#ffd54f', '#c77800')) + `<g clip-path="url(#pine)">${grid.join('')}</g>`
      );
    },
    cut: () => circle(C, C, 80, '#b87a14') + circle(C, C, 72, shade('#fff59d', '#ffd54f')) + circle(C, C, 20, '#fff8d0') + seedRing(16, C, C, 56, 3, 2, '#d8a73a'),
  },
  strawberry: {
    whole: () => {
      const body = path(`M${C} 214 C 70 180 44 110 74 82 C 100 62 156 62 182 82 C 212 110 186 180 ${C} 214 Z`, shade('#ff6b6b', '#c2121f'));
      const seeds = [];
      for (let row = 0; row < 6; row += 1) {
        for (let col = -3; col <= 3; col += 1) {
          const y = 96 + row * 19;
          const x = C + col * (20 - row * 2) + (row % 2) * 8;
          if (Math.abs(x - C) < 86 - row * 12) seeds.push(ellipse(x, y, 2.6, 4, '#ffe082'));
        }
      }
      return body + seeds.join('') + [-60, -20, 20, 60].map((a) => leaf(C, 74, -90 + a, 34, '#2e7d32')).join('');
    },
    cut: () =>
      path(`M${C} 212 C 76 180 52 112 80 86 C 104 66 152 66 176 86 C 204 112 180 180 ${C} 212 Z`, '#d3202d') +
      path(`M${C} 200 C 86 172 66 116 90 94 C 110 78 146 78 166 94 C 190 116 170 172 ${C} 200 Z`, '#ff7f86') +
      path(`M${C} 180 C 112 150 110 112 ${C} 98 C 146 112 144 150 ${C} 180 Z`, '#ffe3e5'),
  },
  hamimelon: {
    whole: () => {
      const net = [];
      const rnd = random(8);
      for (let i = 0; i < 26; i += 1) {
        const x = 50 + rnd() * 156;
        const y = 66 + rnd() * 124;
        net.push(path(`M${f(x)} ${f(y)} q ${f(rnd() * 30 - 15)} ${f(rnd() * 30 - 15)} ${f(rnd() * 40 - 20)} ${f(rnd() * 40 - 20)}`, 'none', 'stroke="#f3efc8" stroke-width="3" opacity="0.8"'));
      }
      return ellipse(C, C, 96, 74, shade('#d8e07a', '#8c9a2e')) + net.join('');
    },
    cut: () => ellipse(C, C, 94, 74, '#9aa63a') + ellipse(C, C, 86, 66, shade('#ffc27a', '#f08a2c')) + ellipse(C, C, 44, 28, '#f7d8a3') + seedRing(14, C, C, 26, 6, 2.4, '#fff1cf'),
  },
  lychee: {
    whole: () => circle(C, C + 6, 76, shade('#ff6f78', '#b3172b')) + dots(9, 70, C, C + 6, 70, 70, 4, '#8e0f20', 'opacity="0.6"') + stem(C, 70, 24, -4),
    cut: () => circle(C, C, 78, '#b3172b') + circle(C, C, 70, shade('#fdfdf5', '#e4e2cc')) + ellipse(C, C, 22, 30, '#5a3217') + shine(C - 6, C - 10, 5, 8),
  },
  orange: {
    whole: () => circle(C, C + 4, 86, shade('#ffc04d', '#f07b00')) + dots(10, 60, C, C + 4, 80, 80, 1.8, '#e06e00', 'opacity="0.5"') + leaf(C + 2, 64, -20, 36) + shine(94, 104, 18, 22),
    cut: () => segments(10, C, C, 84, '#f07b00', '#fff0d0', shade('#ffd27a', '#ff9800')),
  },
  grapes: {
    whole: () => {
      const berries = [];
      const rows = [[0], [-1, 1], [-2, 0, 2], [-1, 1], [0]];
      rows.forEach((row, r) => row.forEach((c) => berries.push(circle(C + c * 26, 84 + r * 30, 26, shade('#b388ff', '#5e2a8c')))));
      return stem(C, 66, 24, 8) + berries.join('') + leaf(C + 10, 60, -20, 40);
    },
    cut: () =>
      [[-46, 0], [0, -20], [46, 6], [-8, 40]].map(([dx, dy]) => circle(C + dx, C + dy, 32, '#6a2c91') + circle(C + dx, C + dy, 27, shade('#e9f7c4', '#bfe08a')) + ellipse(C + dx, C + dy, 4, 7, '#8a6d2e')).join(''),
  },
  mango: {
    whole: () => path(`M70 150 C 50 90 120 50 176 70 C 222 88 214 168 170 196 C 128 222 84 196 70 150 Z`, shade('#ffd54f', '#e64a19')) + stem(150, 70, 18, 8) + leaf(156, 60, -10, 40) + shine(110, 104, 16, 22),
    cut: () => path(`M72 148 C 56 96 120 62 172 78 C 212 94 206 164 166 188 C 128 210 86 188 72 148 Z`, '#f57c00') +
      path(`M84 146 C 72 104 124 78 166 92 C 198 106 192 160 160 178 C 128 196 94 178 84 146 Z`, shade('#ffe082', '#ffa000')) + ellipse(C + 6, C + 4, 22, 40, '#f6e3b4', 'transform="rotate(-30 134 132)"'),
  },
  pear: {
    whole: () => path(`M${C} 60 C 108 60 104 98 100 118 C 70 150 64 212 ${C} 214 C 192 212 186 150 156 118 C 152 98 148 60 ${C} 60 Z`, shade('#e6ee7a', '#9fb52a')) + stem(C, 62, 22, 6) + dots(11, 30, C, 170, 50, 34, 1.6, '#7c8a22', 'opacity="0.6"'),
    cut: () => path(`M${C} 62 C 108 62 106 98 102 118 C 72 150 66 210 ${C} 212 C 190 210 184 150 154 118 C 150 98 148 62 ${C} 62 Z`, '#a9bd34') +
      path(`M${C} 72 C 114 72 114 102 110 120 C 82 152 78 202 ${C} 202 C 178 202 174 152 146 120 C 142 102 142 72 ${C} 72 Z`, '#fff8dc') + ellipse(C, 158, 14, 22, '#efe0b0') + ellipse(C - 5, 158, 3, 6, '#5b3a1e') + ellipse(C + 5, 158, 3, 6, '#5b3a1e'),
  },
  lemon: {
    whole: () => path(`M40 ${C} C 40 80 100 58 ${C} 58 C 156 58 216 80 216 ${C} C 216 176 156 198 ${C} 198 C 100 198 40 176 40 ${C} Z`, shade('#fff59d', '#f5c400')) + path(`M36 ${C} l-14 -4 l0 8 Z`, '#e6b800') + path(`M220 ${C} l14 -4 l0 8 Z`, '#e6b800') + shine(96, 98, 22, 14),
    cut: () => segments(9, C, C, 80, '#f5c400', '#fffbe0', shade('#fff9c4', '#ffe14d')),
  },
  cherry: {
    whole: () => path('M100 150 C 110 90 130 60 160 48 M168 156 C 160 100 158 70 160 48', 'none', 'stroke="#4e6b2a" stroke-width="6" stroke-linecap="round"') + circle(96, 166, 44, shade('#ff5a6b', '#8e0b1c')) + circle(170, 172, 44, shade('#ff5a6b', '#8e0b1c')) + leaf(160, 50, 10, 40) + shine(84, 152, 10, 14) + shine(158, 158, 10, 14),
    cut: () => [[-40, 10], [44, -6]].map(([dx, dy]) => circle(C + dx, C + dy, 42, '#8e0b1c') + circle(C + dx, C + dy, 36, shade('#ff6f7d', '#c2182b')) + circle(C + dx, C + dy, 12, '#f2d7a8')).join(''),
  },
  dragonfruit: {
    whole: () => {
      const scales = [];
      for (let i = 0; i < 8; i += 1) {
        const a = (i / 8) * 360;
        scales.push(`<path transform="translate(${C} ${C}) rotate(${a}) translate(0 -60)" d="M-12 10 C -4 -10 4 -14 14 -30 C 10 -8 8 4 12 10 Z" fill="#7cb342"/>`);
      }
      return ellipse(C, C, 78, 88, shade('#ff6fb5', '#c2185b')) + scales.join('');
    },
    cut: () => ellipse(C, C, 76, 86, '#d81b60') + ellipse(C, C, 68, 78, shade('#ffffff', '#eeeeee')) + dots(16, 110, C, C, 60, 70, 2.2, '#1b1b1b'),
  },
  coconut: {
    whole: () => {
      const hair = [];
      const rnd = random(17);
      for (let i = 0; i < 60; i += 1) {
        const a = rnd() * Math.PI * 2;
        const r = rnd() * 70;
        const x = C + Math.cos(a) * r;
        const y = C + 6 + Math.sin(a) * r * 0.9;
        hair.push(path(`M${f(x)} ${f(y)} l${f(rnd() * 16 - 8)} ${f(rnd() * 14 - 4)}`, 'none', 'stroke="#3b2414" stroke-width="2" opacity="0.7"'));
      }
      return circle(C, C + 6, 82, shade('#9c6b43', '#4a2c17')) + hair.join('') + circle(C - 16, C - 30, 7, '#2a180c') + circle(C + 16, C - 30, 7, '#2a180c') + circle(C, C - 12, 7, '#2a180c');
    },
    cut: () => circle(C, C, 84, '#4a2c17') + circle(C, C, 74, '#fbfaf2') + circle(C, C, 56, shade('#f3f6fb', '#dfe7f2'), 'opacity="0.9"'),
  },
  pomegranate: {
    whole: () => circle(C, C + 10, 82, shade('#ff6b6b', '#9b1020')) + path(`M${C - 18} 80 l6 -26 l12 14 l12 -14 l6 26 Z`, '#9b1020') + shine(94, 118, 16, 22),
    cut: () => {
      const arils = [];
      const rnd = random(19);
      for (let i = 0; i < 70; i += 1) {
        const a = rnd() * Math.PI * 2;
        const d = Math.sqrt(rnd()) * 64;
        arils.push(circle(C + Math.cos(a) * d, C + Math.sin(a) * d, 6 + rnd() * 2, shade('#ff8a9a', '#c4102a')));
      }
      return circle(C, C, 84, '#9b1020') + circle(C, C, 76, '#fff1d6') + arils.join('');
    },
  },
  blueberry: {
    whole: () =>
      [[-36, 10], [30, -14], [24, 44], [-16, -40]].map(([dx, dy]) => circle(C + dx, C + dy, 38, shade('#7f9cf5', '#253a8a')) + path(`M${C + dx - 8} ${C + dy - 30} l8 6 l8 -6 l-2 10 l-12 0 Z`, '#1a2660')).join(''),
    cut: () => [[-40, 0], [40, 10]].map(([dx, dy]) => circle(C + dx, C + dy, 42, '#253a8a') + circle(C + dx, C + dy, 36, shade('#c5b6e8', '#7e5fb8')) + seedRing(8, C + dx, C + dy, 12, 3, 1.5, '#4b3a7a')).join(''),
  },
  avocado: {
    whole: () => path(`M${C} 52 C 100 52 94 100 84 126 C 60 170 82 214 ${C} 214 C 174 214 196 170 172 126 C 162 100 156 52 ${C} 52 Z`, shade('#6d8f3a', '#2f4a17')) + dots(21, 40, C, 160, 60, 44, 2, '#24380f', 'opacity="0.6"'),
    cut: () => path(`M${C} 54 C 102 54 96 100 86 126 C 62 170 84 212 ${C} 212 C 172 212 194 170 170 126 C 160 100 154 54 ${C} 54 Z`, '#2f4a17') +
      path(`M${C} 64 C 108 64 104 102 94 128 C 72 168 92 202 ${C} 202 C 164 202 184 168 162 128 C 152 102 148 64 ${C} 64 Z`, shade('#f3f7b0', '#a6cf4f')) + circle(C, 154, 30, shade('#b07a4a', '#6b3f1e')),
  },
};

const kinds = [
  'apple', 'kiwi', 'peach', 'watermelon', 'banana', 'pineapple', 'strawberry', 'hamimelon', 'lychee', 'orange',
  'grapes', 'mango', 'pear', 'lemon', 'cherry', 'dragonfruit', 'coconut', 'pomegranate', 'blueberry', 'avocado',
];

/** The cross-section as two halves pulled apart, each slightly turned. */
function halves(kind, drawing) {
  const left = `<clipPath id="${kind}-l"><rect x="0" y="0" width="${C}" height="${CELL}"/></clipPath>`;
  const right = `<clipPath id="${kind}-r"><rect x="${C}" y="0" width="${C}" height="${CELL}"/></clipPath>`;
  return (
    left + right +
    `<g transform="translate(-14 4) rotate(-8 ${C} ${C})"><g clip-path="url(#${kind}-l)">${drawing}</g></g>` +
    `<g transform="translate(14 -4) rotate(8 ${C} ${C})"><g clip-path="url(#${kind}-r)">${drawing}</g></g>`
  );
}

function sheet(draw) {
  gradients.clear();
  const cells = kinds.map((kind, k) => {
    const x = (k % COLUMNS) * CELL;
    const y = Math.floor(k / COLUMNS) * CELL;
    // each cell is scaled a little inside its square so nothing touches the neighbours
    return `<g transform="translate(${x} ${y}) translate(${C} ${C}) scale(0.92) translate(${-C} ${-C})">${draw(kind)}</g>`;
  });
  const body = cells.join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${CELL * COLUMNS}" height="${CELL * ROWS}" viewBox="0 0 ${CELL * COLUMNS} ${CELL * ROWS}"><defs>${gradientDefs()}</defs>${body}</svg>\n`;
}

const whole = sheet((kind) => fruits[kind].whole());
const sliced = sheet((kind) => halves(kind, fruits[kind].cut()));
const out = (name) => fileURLToPath(new URL(`../pictures/${name}`, import.meta.url));
writeFileSync(out('fruit-atlas-v2-20.svg'), whole);
writeFileSync(out('fruit-sliced-atlas-v2-20.svg'), sliced);
console.log(`fruit sheets: ${whole.length} and ${sliced.length} bytes`);
