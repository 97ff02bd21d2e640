// Reads a saved report PDF page by page: each page of the report is one JPEG
// image, taken out of the file here and decoded by a page (any browser or web
// view), which finds its lines of text.

/** The JPEG images of a PDF in the order they were written (one per page for the report), as base64. */
export function pdfPageImages(bytes) {
  const text = bytes.toString('latin1');
  const images = [];
  const head = /\/Subtype \/Image[^]*?\/Length (\d+)[^]*?stream\r?\n/g;
  for (let match = head.exec(text); match; match = head.exec(text)) {
    const start = match.index + match[0].length;
    const length = Number(match[1]);
    images.push(bytes.subarray(start, start + length).toString('base64'));
    head.lastIndex = start + length;
  }
  return images;
}

/**
 * The lines of text of a page image, top to bottom: each a run of pixel rows
 * with bright pixels, with its top and bottom and whether it is set in the
 * colour of a missed beat's row (#ffb19f).
 */
export function pageTextLines(base64) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onerror = () => reject(new Error('not a decodable image'));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const { data } = ctx.getImageData(0, 0, image.width, image.height);
      const lines = [];
      let line = null;
      for (let y = 0; y < image.height; y += 1) {
        let ink = 0;
        let missColour = 0;
        for (let x = 0; x < image.width; x += 1) {
          const i = (y * image.width + x) * 4;
          const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
          if (Math.max(r, g, b) > 140) ink += 1;
          if (r > 190 && g > 135 && g < 200 && b > 110 && b < 185 && r - g > 40) missColour += 1;
        }
        if (ink >= 2) {
          if (!line) line = { top: y, bottom: y, missColour: 0 };
          line.bottom = y;
          line.missColour += missColour;
        } else if (line) {
          lines.push(line);
          line = null;
        }
      }
      if (line) lines.push(line);
      resolve({
        width: image.width,
        height: image.height,
        lines: lines.map(({ top, bottom, missColour }) => ({ top, bottom, miss: missColour >= 20 })),
      });
    };
    image.src = `data:image/jpeg;base64,${base64}`;
  });
}
