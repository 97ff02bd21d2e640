// What every view of the desktop window must show: page-side functions (run
// in the web view through inPage, so they see its computed styles) and the
// checks on the window's screenshot.

/** Resolves once fonts and pictures are in and two frames were drawn. */
export async function settle() {
  if (document.fonts?.ready) await document.fonts.ready;
  const pictures = Array.from(document.images).filter((img) => !img.complete);
  await Promise.all(pictures.map((img) => new Promise((ok) => {
    img.addEventListener('load', ok, { once: true });
    img.addEventListener('error', ok, { once: true });
  })));
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  return true;
}

/**
 * Text contrast of the visible controls under `rootSelector`, from computed
 * styles: the text colour against the backgrounds behind it, composited from
 * the element up. A gradient counts with its worst stop; a picture behind the
 * text with nothing opaque in front of it counts as both black and white.
 * Answers the controls below `minimum`.
 */
export function contrastFailures(rootSelector, controlSelector, minimum) {
  const parse = (text) => {
    const srgb = /color\(srgb ([^)]+)\)/.exec(text);
    if (srgb) {
      const [r, g, b, a = 1] = srgb[1].split(/[ /]+/).filter(Boolean).map(Number);
      return { r: r * 255, g: g * 255, b: b * 255, a };
    }
    const m = /rgba?\(([^)]+)\)/.exec(text);
    if (!m) return null;
    const parts = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return { r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1 };
  };
  // a small unrepeated picture (a drop-down arrow) is an icon beside the text, not behind it
  const isIcon = (node, style) => {
    if (style.backgroundRepeat.split(',')[0].trim() !== 'no-repeat') return false;
    const size = /^(\d+(?:\.\d+)?)px (\d+(?:\.\d+)?)px/.exec(style.backgroundSize);
    return !!size && Number(size[1]) * 2 < node.clientWidth && Number(size[2]) <= node.clientHeight;
  };
  const over = (top, below) => ({
    r: top.r * top.a + below.r * (1 - top.a),
    g: top.g * top.a + below.g * (1 - top.a),
    b: top.b * top.a + below.b * (1 - top.a),
    a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const lin = (v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const gradientStops = (image) => (image.match(/rgba?\([^)]+\)/g) ?? []).map(parse);
  // Layers from the element outwards: each a list of candidate colours.
  const backdrops = (el) => {
    const layers = [];
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
      const style = getComputedStyle(node);
      const colour = parse(style.backgroundColor);
      const image = style.backgroundImage;
      if (image && image !== 'none' && !isIcon(node, style)) {
        const stops = gradientStops(image);
        const picture = /url\(/.test(image);
        if (colour && colour.a > 0) layers.push([colour]);
        if (stops.length) layers.push(stops);
        if (picture) {
          layers.push([{ r: 0, g: 0, b: 0, a: 1 }, { r: 255, g: 255, b: 255, a: 1 }]);
          return layers;
        }
      } else if (colour && colour.a > 0) {
        layers.push([colour]);
        if (colour.a >= 1) return layers;
      }
    }
    layers.push([parse(getComputedStyle(document.documentElement).backgroundColor) ?? { r: 255, g: 255, b: 255, a: 1 }]);
    return layers;
  };
  // every combination of candidates, composited back to front
  const composites = (layers) => {
    let results = [{ r: 255, g: 255, b: 255, a: 1 }];
    let first = true;
    for (const layer of [...layers].reverse()) {
      const next = [];
      for (const below of results) for (const colour of layer) next.push(first ? { ...colour, a: 1 } : over(colour, below));
      results = next;
      first = false;
    }
    return results;
  };
  // a fade under way (a pop-in, a counter bumped) is judged where it comes to rest
  const restingOpacity = (node) => {
    for (const animation of node.getAnimations?.() ?? []) {
      if (animation.playState !== 'running') continue;
      const last = animation.effect?.getKeyframes?.().at(-1);
      if (last && 'opacity' in last) return Number(last.opacity);
    }
    return Number(getComputedStyle(node).opacity);
  };
  const root = document.querySelector(rootSelector);
  if (!root) return [{ text: `no ${rootSelector}`, ratio: 0 }];
  // the elements that carry a control's own text, each against what is behind it
  const ownText = (el) => Array.from(el.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
  const failures = [];
  const seen = new Set();
  for (const control of root.querySelectorAll(controlSelector)) {
    // a disabled control is exempt; an SVG's text is painted by its fill, not its colour
    const targets = [control, ...control.querySelectorAll('*')]
      .filter((el) => (ownText(el) || el.tagName === 'SELECT') && !el.closest('[aria-hidden=true], :disabled, svg'));
    for (const el of targets) {
      if (seen.has(el)) continue;
      seen.add(el);
      const box = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      const text = (el.tagName === 'SELECT' ? el.selectedOptions[0]?.textContent ?? '' : el.textContent).trim();
      if (!text || box.width === 0 || box.height === 0 || style.visibility === 'hidden') continue;
      if (box.bottom < 0 || box.top > innerHeight || box.right < 0 || box.left > innerWidth) continue;
      // a faded element (opacity) shows its text faded against what is behind it
      let opacity = 1;
      for (let node = el; node && node.nodeType === 1; node = node.parentElement) opacity *= restingOpacity(node);
      // text faded out entirely (an animation's first frame) is not seen
      if (opacity < 0.1) continue;
      const own = parse(style.color);
      const colour = { ...own, a: own.a * opacity };
      const backs = composites(backdrops(el));
      const worst = Math.min(...backs.map((back) => ratio(colour.a < 1 ? over(colour, back) : colour, back)));
      if (worst < minimum) failures.push({ text: text.slice(0, 30), ratio: Math.round(worst * 100) / 100, colour: style.color });
    }
  }
  return failures;
}

/**
 * How varied a PNG (or the part of it inside `region`, fractions of its width
 * and height) is: the number of distinct colours (5 bits a channel) and the
 * luminance spread.
 */
export function imageVariety(base64, region = [0, 0, 1, 1]) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = () => reject(new Error('not a decodable image'));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const [x0, y0, x1, y1] = region;
      const { data } = ctx.getImageData(
        Math.floor(x0 * image.width), Math.floor(y0 * image.height),
        Math.max(1, Math.floor((x1 - x0) * image.width)), Math.max(1, Math.floor((y1 - y0) * image.height)));
      const colours = new Set();
      let sum = 0;
      let squares = 0;
      let n = 0;
      for (let i = 0; i < data.length; i += 4 * 7) {
        const y = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
        colours.add((data[i] >> 3) * 1024 + (data[i + 1] >> 3) * 32 + (data[i + 2] >> 3));
        sum += y;
        squares += y * y;
        n += 1;
      }
      const mean = sum / n;
      resolve({ width: image.width, height: image.height, colours: colours.size, spread: Math.sqrt(squares / n - mean * mean) });
    };
    image.src = `data:image/png;base64,${base64}`;
  });
}

/** Luminance spread of the opaque pixels of every canvas matching `selector` (fur shows as a wide spread). */
export function canvasSpreads(selector) {
  return Array.from(document.querySelectorAll(selector)).map((canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let sum = 0;
    let squares = 0;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i + 3] < 200) continue;
      const y = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
      sum += y;
      squares += y * y;
      n += 1;
    }
    const mean = n ? sum / n : 0;
    return n ? Math.sqrt(squares / n - mean * mean) : 0;
  });
}

/** Pixels of the first canvas matching `selector` that are clearly blue, and clearly gold. */
export function canvasHues(selector) {
  const canvas = document.querySelector(selector);
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let blue = 0;
  let gold = 0;
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (b > 150 && b > r + 70 && b > g + 20) blue += 1;
    if (r > 200 && g > 150 && b < 110) gold += 1;
  }
  return { blue, gold };
}
