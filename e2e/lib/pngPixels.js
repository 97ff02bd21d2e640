// Checks that a saved share card shows the card: its PNG is decoded by a page
// (any browser or web view) and its colours are counted by region.
import assert from 'node:assert/strict';

/** Colour statistics of regions of a PNG, decoded by the page itself. */
export function pngPixelStats(base64) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = () => reject(new Error('not a decodable image'));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const region = (y0, y1) => {
        const { data } = ctx.getImageData(0, y0, image.width, y1 - y0);
        let white = 0;
        let gold = 0;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) {
          const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
          if (r > 220 && g > 220 && b > 220) white += 1;
          if (r > 220 && g > 180 && g < 235 && b < 140) gold += 1;
          colours.add((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
        }
        return { white: white / (data.length / 4), gold: gold / (data.length / 4), colours: colours.size };
      };
      const corner = ctx.getImageData(1070, 1910, 1, 1).data;
      resolve({
        width: image.width,
        height: image.height,
        corner: [corner[0], corner[1], corner[2]],
        top: region(0, 700),
        hero: region(700, 1300),
        whole: region(0, 1920),
      });
    };
    image.src = `data:image/png;base64,${base64}`;
  });
}

/** The card's size, its dark blue ground, and white and gold text and stars where the card puts them. */
export function assertShowsShareCard(stats, { stars = true } = {}) {
  assert.equal(stats.width, 1080);
  assert.equal(stats.height, 1920);
  // the dark blue ground of the card, not white or transparent black
  assert.ok(stats.corner[2] > stats.corner[0] && stats.corner[2] < 90, `corner ${stats.corner}`);
  // the organisation, kicker and the name in white and gold
  assert.ok(stats.top.white > 0.01, `white in the top: ${stats.top.white}`);
  assert.ok(stats.top.gold > 0.001, `gold in the top: ${stats.top.gold}`);
  // the stars and the hero value
  assert.ok(stats.hero.white > 0.01, `white in the hero: ${stats.hero.white}`);
  if (stars) assert.ok(stats.hero.gold > 0.005, `gold in the hero: ${stats.hero.gold}`);
  assert.ok(stats.whole.colours > 200, `${stats.whole.colours} colours`);
}
