/* global URL, console, Buffer */
// Draws the ball sports game's assets: the two ball models (glTF binaries),
// the basketball's leather and seam textures, the goal net's hexagon mesh, the
// grass, and the backdrop pictures of the scenes and of the preview page.
// The football also comes lighter (soccer-light.glb), for machines that shade
// vertices on the processor: fewer triangles inside each patch, the patches'
// outlines exactly as in the full model.
// Run with: node web/assets/scripts/sportsAssets.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { MeshoptSimplifier } from 'meshoptimizer';

const out = (name) => fileURLToPath(new URL(`../sports/${name}`, import.meta.url));

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// ---- PNG ----------------------------------------------------------------
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
/** pixel(x, y) returns [r, g, b] or [r, g, b, a] in 0..255. */
function png(name, width, height, channels, pixel) {
  const raw = Buffer.alloc((width * channels + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y += 1) {
    raw[o++] = 0;
    for (let x = 0; x < width; x += 1) {
      const p = pixel(x, y);
      for (let c = 0; c < channels; c += 1) raw[o++] = Math.max(0, Math.min(255, Math.round(p[c])));
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 4 ? 6 : 2;
  const file = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  writeFileSync(out(name), file);
}

// ---- value noise ----------------------------------------------------------
function noise2(seed, period) {
  const rnd = random(seed);
  const grid = Array.from({ length: period * period }, rnd);
  const at = (i, j) => grid[((j % period + period) % period) * period + ((i % period + period) % period)];
  return (x, y) => {
    const i = Math.floor(x);
    const j = Math.floor(y);
    const fx = x - i;
    const fy = y - j;
    const sx = fx * fx * (3 - 2 * fx);
    const sy = fy * fy * (3 - 2 * fy);
    const a = at(i, j) + (at(i + 1, j) - at(i, j)) * sx;
    const b = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * sx;
    return a + (b - a) * sy;
  };
}

// ---- basketball seams on the unit sphere (equirectangular u, v) -------------
function dirOf(u, v) {
  const lon = u * Math.PI * 2;
  const lat = (0.5 - v) * Math.PI;
  return [Math.cos(lat) * Math.cos(lon), Math.sin(lat), Math.cos(lat) * Math.sin(lon)];
}
/** Angular distance (radians) from a direction to the nearest basketball seam. */
function seamDistance([x, y, z]) {
  const equator = Math.abs(Math.asin(Math.max(-1, Math.min(1, y))));
  const meridian = Math.abs(Math.asin(Math.max(-1, Math.min(1, x))));
  // the two curved seams: circles of 50 degrees around the +z and -z poles, bent toward the equator
  const curve = Math.abs(Math.acos(Math.min(1, Math.abs(z))) - (0.87 + 0.18 * y * y));
  return Math.min(equator, meridian, curve);
}

function basketballTextures() {
  const pebbles = noise2(11, 256);
  png('basketball-surface.png', 1024, 1024, 3, (x, y) => {
    const n = 0.55 * pebbles(x / 4, y / 4) + 0.3 * pebbles(x / 1.7 + 40, y / 1.7) + 0.15 * pebbles(x / 16, y / 16);
    const k = 0.86 + 0.22 * n;
    return [214 * k, 96 * k, 40 * k];
  });
  png('basketball-grooves.png', 800, 800, 4, (x, y) => {
    const d = seamDistance(dirOf(x / 800, y / 800));
    const line = Math.max(0, 1 - d / 0.03);
    const shade = 30 - 12 * line;
    return [shade, shade * 0.85, shade * 0.75, 90 + 165 * line];
  });
}

function netTexture() {
  // hexagonal cells of cords on a clear background
  const size = 256;
  const r = size / 4;
  const h = Math.sqrt(3) * r;
  png('soccer-net-hex-cc0.png', size, size, 4, (px, py) => {
    let best = Infinity;
    for (let j = -1; j <= 3; j += 1) {
      for (let i = -1; i <= 3; i += 1) {
        const cx = i * 1.5 * r;
        const cy = j * h + (i % 2 ? h / 2 : 0);
        const dx = Math.abs(px - cx);
        const dy = Math.abs(py - cy);
        // distance to the hexagon's edge
        const edge = Math.abs(Math.max(dx * 0.866 + dy * 0.5, dy) - h / 2);
        best = Math.min(best, edge);
      }
    }
    const a = Math.max(0, 1 - best / 2.6);
    return [245, 248, 245, 255 * a];
  });
}

function grassTexture() {
  const coarse = noise2(21, 64);
  const fine = noise2(22, 256);
  png('soccer-grass-albedo-a-v1.png', 512, 512, 3, (x, y) => {
    const n = 0.6 * coarse(x / 8, y / 8) + 0.4 * fine(x / 1.5, y / 1.5);
    return [52 + 40 * n, 112 + 60 * n, 44 + 30 * n];
  });
}

// ---- glTF binaries ------------------------------------------------------------
function sphere(radius, widthSegments, heightSegments) {
  const positions = [];
  const normals = [];
  const uvs = [];
  for (let j = 0; j <= heightSegments; j += 1) {
    for (let i = 0; i <= widthSegments; i += 1) {
      const u = i / widthSegments;
      const v = j / heightSegments;
      const d = dirOf(u, v);
      positions.push(d[0] * radius, d[1] * radius, d[2] * radius);
      normals.push(...d);
      uvs.push(u, v);
    }
  }
  const triangles = [];
  for (let j = 0; j < heightSegments; j += 1) {
    for (let i = 0; i < widthSegments; i += 1) {
      const a = j * (widthSegments + 1) + i;
      const b = a + widthSegments + 1;
      if (j > 0) triangles.push([a, b, a + 1]);
      if (j < heightSegments - 1) triangles.push([a + 1, b, b + 1]);
    }
  }
  return { positions, normals, uvs, triangles };
}

// how far the lighter model's surface may stray, as a share of the ball's size
const LIGHT_ERROR = 0.005;

/** The same patches in fewer triangles: every patch's border is kept, so neighbours still meet. */
function lighter(groups, positions) {
  const flat = new Float32Array(positions);
  return groups.map((indices) => Array.from(
    MeshoptSimplifier.simplify(new Uint32Array(indices), flat, 3, 0, LIGHT_ERROR, ['LockBorder'])[0],
  ));
}

/** The mesh without the vertices no triangle uses any more. */
function usedVertices(mesh, groups) {
  const renumber = new Map();
  for (const indices of groups) for (const i of indices) if (!renumber.has(i)) renumber.set(i, renumber.size);
  const kept = [...renumber.keys()];
  const pick = (values, size) => kept.flatMap((i) => values.slice(i * size, (i + 1) * size));
  return {
    mesh: { positions: pick(mesh.positions, 3), normals: pick(mesh.normals, 3), uvs: pick(mesh.uvs, 2) },
    groups: groups.map((indices) => indices.map((i) => renumber.get(i))),
  };
}

/** A glTF binary of one mesh whose triangles are split into primitives by material. */
function glb(name, mesh, materials, materialOf, { light = false } = {}) {
  let groups = materials.map(() => []);
  for (const t of mesh.triangles) {
    const centre = [0, 1, 2].map((c) => t.reduce((s, i) => s + mesh.normals[i * 3 + c], 0) / 3);
    groups[materialOf(centre)].push(...t);
  }
  if (light) {
    groups = lighter(groups, mesh.positions);
    ({ mesh, groups } = usedVertices(mesh, groups));
  }
  const views = [];
  const accessors = [];
  const parts = [];
  let offset = 0;
  const add = (typed, target, accessor) => {
    const bytes = Buffer.from(typed.buffer);
    const padded = Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
    views.push({ buffer: 0, byteOffset: offset, byteLength: bytes.length, target });
    accessors.push({ bufferView: views.length - 1, ...accessor });
    parts.push(padded);
    offset += padded.length;
    return accessors.length - 1;
  };
  const count = mesh.positions.length / 3;
  const min = [0, 1, 2].map((c) => Math.min(...mesh.positions.filter((_, i) => i % 3 === c)));
  const max = [0, 1, 2].map((c) => Math.max(...mesh.positions.filter((_, i) => i % 3 === c)));
  const position = add(new Float32Array(mesh.positions), 34962, { componentType: 5126, count, type: 'VEC3', min, max });
  const normal = add(new Float32Array(mesh.normals), 34962, { componentType: 5126, count, type: 'VEC3' });
  const uv = add(new Float32Array(mesh.uvs), 34962, { componentType: 5126, count, type: 'VEC2' });
  const primitives = groups.map((indices, material) => ({
    attributes: { POSITION: position, NORMAL: normal, TEXCOORD_0: uv },
    indices: add(new Uint32Array(indices), 34963, { componentType: 5125, count: indices.length, type: 'SCALAR' }),
    material,
  }));
  const bin = Buffer.concat(parts);
  const json = {
    asset: { version: '2.0', generator: 'tempovia sportsAssets' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ name, mesh: 0 }],
    meshes: [{ name, primitives }],
    materials: materials.map(([materialName, color, roughness]) => ({
      name: materialName,
      pbrMetallicRoughness: { baseColorFactor: [...color, 1], metallicFactor: 0, roughnessFactor: roughness },
    })),
    accessors,
    bufferViews: views,
    buffers: [{ byteLength: bin.length }],
  };
  let text = Buffer.from(JSON.stringify(json));
  text = Buffer.concat([text, Buffer.alloc((4 - (text.length % 4)) % 4, 0x20)]);
  const header = Buffer.alloc(12);
  header.write('glTF', 0, 'ascii');
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + 8 + text.length + 8 + bin.length, 8);
  const jsonHead = Buffer.alloc(8);
  jsonHead.writeUInt32LE(text.length, 0);
  jsonHead.write('JSON', 4, 'ascii');
  const binHead = Buffer.alloc(8);
  binHead.writeUInt32LE(bin.length, 0);
  binHead.write('BIN\0', 4, 'ascii');
  writeFileSync(out(`${name}.glb`), Buffer.concat([header, jsonHead, text, binHead, bin]));
}

function ballModels() {
  // in the file's own units (centimetres), so the page must normalise them
  glb('basketball', sphere(12.1, 96, 64), [['Leather_Orange', [0.77, 0.35, 0.14], 0.7], ['Seams_Black', [0.1, 0.09, 0.08], 0.8]],
    (d) => (seamDistance(d) < 0.022 ? 1 : 0));
  // twelve black pentagons at the vertices of an icosahedron
  const t = (1 + Math.sqrt(5)) / 2;
  const poles = [[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t], [0, 1, t], [0, -1, -t], [0, 1, -t],
    [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]].map((p) => p.map((c) => c / Math.hypot(...p)));
  const panels = [['Panel_White', [0.94, 0.94, 0.92], 0.55], ['Panel_Black', [0.05, 0.05, 0.06], 0.6]];
  const panelOf = (d) => (Math.max(...poles.map((p) => p[0] * d[0] + p[1] * d[1] + p[2] * d[2])) > 0.945 ? 1 : 0);
  glb('soccer', sphere(11, 96, 64), panels, panelOf);
  glb('soccer-light', sphere(11, 96, 64), panels, panelOf, { light: true });
}

// ---- backdrops (SVG) ------------------------------------------------------------
function svg(name, width, height, body) {
  writeFileSync(out(name), `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>\n`);
}

function crowd(seed, y0, y1, width, palette) {
  const rnd = random(seed);
  let dots = '';
  for (let y = y0; y < y1; y += 14) {
    for (let x = 4 + rnd() * 8; x < width; x += 11 + rnd() * 6) {
      const c = palette[Math.floor(rnd() * palette.length)];
      dots += `<circle cx="${x.toFixed(0)}" cy="${(y + rnd() * 4).toFixed(0)}" r="${(3.2 + rnd() * 1.6).toFixed(1)}" fill="${c}"/>`;
    }
  }
  return dots;
}

function arena(name, width, height, withCourt) {
  const floorTop = height * 0.62;
  const lights = Array.from({ length: 9 }, (_, i) => `<ellipse cx="${(width * (i + 0.5)) / 9}" cy="${height * 0.07}" rx="${width * 0.03}" ry="${height * 0.012}" fill="#fff3d6" opacity="0.85"/>`).join('');
  const court = withCourt
    ? `<path d="M${width * 0.2} ${height} L${width * 0.38} ${floorTop} L${width * 0.62} ${floorTop} L${width * 0.8} ${height}" fill="none" stroke="#f3e4c8" stroke-width="5" opacity="0.75"/><ellipse cx="${width / 2}" cy="${floorTop + height * 0.09}" rx="${width * 0.12}" ry="${height * 0.05}" fill="none" stroke="#f3e4c8" stroke-width="5" opacity="0.75"/>`
    : '';
  svg(name, width, height, `<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1b0d08"/><stop offset="1" stop-color="#4a2414"/></linearGradient>`
    + `<linearGradient id="floor" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#8a4a22"/><stop offset="1" stop-color="#c27a3e"/></linearGradient>`
    + `<radialGradient id="glow" cx="0.5" cy="0.35" r="0.6"><stop offset="0" stop-color="#ffb56a" stop-opacity="0.35"/><stop offset="1" stop-color="#ffb56a" stop-opacity="0"/></radialGradient></defs>`
    + `<rect width="${width}" height="${height}" fill="url(#sky)"/>${lights}`
    + `<g opacity="0.7">${crowd(5, height * 0.22, floorTop - height * 0.06, width, ['#6b3a25', '#8d5a3b', '#3d2418', '#b3764c', '#d9a066'])}</g>`
    + `<rect y="${floorTop - height * 0.06}" width="${width}" height="${height * 0.06}" fill="#24130c"/>`
    + `<rect y="${floorTop - height * 0.05}" width="${width}" height="${height * 0.012}" fill="#ff8a3d" opacity="0.6"/>`
    + `<rect y="${floorTop}" width="${width}" height="${height - floorTop}" fill="url(#floor)"/>${court}`
    + `<rect width="${width}" height="${height}" fill="url(#glow)"/>`);
}

function stadium(name, width, height) {
  const standTop = height * 0.2;
  const pitchTop = height * 0.66;
  const towers = [0.08, 0.92].map((f) => `<rect x="${width * f - 6}" y="${height * 0.02}" width="12" height="${standTop}" fill="#17222c"/><rect x="${width * f - 60}" y="${height * 0.01}" width="120" height="${height * 0.05}" rx="6" fill="#eef6ff"/>`).join('');
  svg(name, width, height, `<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#02060b"/><stop offset="1" stop-color="#0e2a3c"/></linearGradient>`
    + `<linearGradient id="pitch" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1f5a2c"/><stop offset="1" stop-color="#2f8547"/></linearGradient>`
    + `<radialGradient id="glow" cx="0.5" cy="0.1" r="0.8"><stop offset="0" stop-color="#d8ecff" stop-opacity="0.28"/><stop offset="1" stop-color="#d8ecff" stop-opacity="0"/></radialGradient></defs>`
    + `<rect width="${width}" height="${height}" fill="url(#sky)"/>${towers}`
    + `<path d="M0 ${standTop} L${width} ${standTop} L${width} ${pitchTop} L0 ${pitchTop} Z" fill="#101b24"/>`
    + `<g opacity="0.75">${crowd(9, standTop + 8, pitchTop - height * 0.05, width, ['#1d3b5c', '#2a5a8a', '#c9d6e3', '#8a1f2b', '#3c4b57', '#e4b23c'])}</g>`
    + `<rect y="${pitchTop - height * 0.05}" width="${width}" height="${height * 0.05}" fill="#0a1218"/>`
    + `<rect y="${pitchTop}" width="${width}" height="${height - pitchTop}" fill="url(#pitch)"/>`
    + `<rect width="${width}" height="${height}" fill="url(#glow)"/>`);
}

await MeshoptSimplifier.ready;
basketballTextures();
netTexture();
grassTexture();
ballModels();
arena('basketball-arena-hoopless-a-v2.svg', 1600, 900, false);
arena('basketball-court-v1.svg', 1672, 941, true);
stadium('soccer-stadium-goalless-a-v2.svg', 1600, 900);
stadium('soccer-stadium-v1.svg', 1672, 941);
console.log('sports assets written');
