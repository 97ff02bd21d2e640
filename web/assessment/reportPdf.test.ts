import {
  REPORT_MISSING_MESSAGE, buildReportPdf, detailPageHeight, recordPages, renderReportPdf,
  type Html2Canvas, type JsPdfConstructor, type RecordsLayout,
} from './reportPdf';

/** A records copy as laid out in the window: a 315 px header, rows of 41 px, 48 px below. */
const laidOut = (rows: number): (() => RecordsLayout) => () => ({ head: 315, rows: Array<number>(rows).fill(41), foot: 48 });

interface Capture {
  options: Record<string, unknown>;
  copy: HTMLElement;
}

/** Clones the document like html2canvas does and hands back a canvas of the captured size. */
function fakeHtml2Canvas(captures: Capture[], dropIds: string[] = []): Html2Canvas {
  return (async (element: HTMLElement, options: Record<string, unknown> = {}) => {
    const doc = document.implementation.createHTMLDocument('copy');
    doc.body.innerHTML = document.body.innerHTML;
    for (const id of dropIds) doc.getElementById(id)?.remove();
    (options.onclone as (d: Document, e: HTMLElement) => void)(doc, element);
    captures.push({ options, copy: doc.getElementById(element.id)! });
    const scale = options.scale as number;
    return {
      width: Math.floor((options.width as number) * scale),
      height: Math.floor((options.height as number) * scale),
      toDataURL: (type: string, quality: number) => `data:${type};q=${quality}`,
    } as unknown as HTMLCanvasElement;
  }) as unknown as Html2Canvas;
}

interface PdfCall {
  op: string;
  args: unknown[];
}

function fakeJsPdf(calls: PdfCall[]): JsPdfConstructor {
  return class {
    constructor(options: unknown) {
      calls.push({ op: 'new', args: [options] });
    }
    addImage(...args: unknown[]) {
      calls.push({ op: 'addImage', args });
    }
    addPage(...args: unknown[]) {
      calls.push({ op: 'addPage', args });
    }
    output() {
      return new Uint8Array([37, 80, 68, 70]).buffer;
    }
  } as unknown as JsPdfConstructor;
}

function mountReport(): { body: HTMLElement; detail: HTMLElement } {
  document.body.innerHTML = `
    <div id="rhythm-assessment-report-r1"><svg style="width: 1184px; height: 92px; fill: red"></svg><div class="rar-records">rows</div></div>
    <section id="rhythm-assessment-report-r1-detail"></section>`;
  const body = document.getElementById('rhythm-assessment-report-r1')!;
  const detail = document.getElementById('rhythm-assessment-report-r1-detail')!;
  Object.defineProperty(detail, 'scrollHeight', { value: 0, configurable: true });
  detail.getBoundingClientRect = () => ({ height: 700.2 }) as DOMRect;
  return { body, detail };
}

describe('renderReportPdf', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it('captures three pages at 1920 px and builds one JPEG page per canvas', async () => {
    const { body, detail } = mountReport();
    const captures: Capture[] = [];
    const calls: PdfCall[] = [];
    const bytes = await renderReportPdf(
      { body, detail },
      { html2canvas: fakeHtml2Canvas(captures), JsPdf: fakeJsPdf(calls) },
      laidOut(54),
    );
    expect([...bytes]).toEqual([37, 80, 68, 70]);
    expect(captures.map((c) => [c.options.windowHeight, c.options.height])).toEqual([
      [1080, 1080], [1080, 701], [2577, 2577],
    ]);
    expect(captures[0].options).toMatchObject({
      backgroundColor: '#050d1f', scale: 1.25, windowWidth: 1920, x: 0, y: 0, width: 1840, scrollX: 0, scrollY: 0,
      logging: false,
    });
    const [one, two, three] = captures.map((c) => c.copy);
    expect(one.classList.contains('rar-export-copy')).toBe(true);
    expect(one.style.height).toBe('1080px');
    expect(one.style.position).toBe('absolute');
    expect(one.style.width).toBe('1840px');
    expect(one.querySelector<HTMLElement>('.rar-records')!.style.display).toBe('none');
    // The SVG sizes html2canvas copies from the screen give way to the copy's own layout.
    expect(one.querySelector('svg')!.hasAttribute('style')).toBe(false);
    expect(two.className).toBe('');
    expect(three.classList.contains('rar-export-records')).toBe(true);
    expect(three.querySelector<HTMLElement>('.rar-records')!.style.display).toBe('block');
    // The live page is never touched.
    expect(body.className).toBe('');

    expect(calls[0]).toEqual({
      op: 'new',
      args: [{ orientation: 'landscape', unit: 'px', format: [2300, 1350], hotfixes: ['px_scaling'], compress: true }],
    });
    expect(calls.slice(1).map((c) => [c.op, ...c.args])).toEqual([
      ['addImage', 'data:image/jpeg;q=0.9', 'JPEG', 0, 0, 2300, 1350],
      ['addPage', [2300, 876], 'landscape'],
      ['addImage', 'data:image/jpeg;q=0.9', 'JPEG', 0, 0, 2300, 876],
      ['addPage', [2300, 3221], 'portrait'],
      ['addImage', 'data:image/jpeg;q=0.9', 'JPEG', 0, 0, 2300, 3221],
    ]);
  });

  it('exports the two pages a report without a conclusion has', async () => {
    const { body } = mountReport();
    const captures: Capture[] = [];
    const calls: PdfCall[] = [];
    await renderReportPdf({ body, detail: null }, { html2canvas: fakeHtml2Canvas(captures), JsPdf: fakeJsPdf(calls) }, laidOut(20));
    expect(captures.map((c) => c.options.height)).toEqual([1080, 315 + 20 * 41 + 48]);
    expect(calls.filter((c) => c.op === 'addImage')).toHaveLength(2);
  });

  it('goes on over as many records pages as the table needs, each with the head and only its own rows', async () => {
    const rows = Array.from({ length: 130 }, (_, i) => `<tr><td>${i}</td></tr>`).join('');
    document.body.innerHTML = `<div id="rhythm-assessment-report-r2"><header>小明</header>
      <div class="rar-records"><table><thead><tr><th>拍次</th></tr></thead><tbody>${rows}</tbody></table></div></div>`;
    const body = document.getElementById('rhythm-assessment-report-r2')!;
    const captures: Capture[] = [];
    const calls: PdfCall[] = [];
    await renderReportPdf({ body, detail: null }, { html2canvas: fakeHtml2Canvas(captures), JsPdf: fakeJsPdf(calls) }, laidOut(130));
    // 64 rows of 41 px fit under the 3000 px a page may take
    expect(captures.map((c) => c.options.height)).toEqual([1080, 363 + 41 * 64, 363 + 41 * 64, 363 + 41 * 2]);
    const shown = (copy: HTMLElement) => [...copy.querySelectorAll<HTMLElement>('tbody tr')].filter((r) => r.style.display !== 'none').map((r) => Number(r.textContent));
    const pages = captures.slice(1).map((c) => c.copy);
    expect(pages.map((copy) => shown(copy).length)).toEqual([64, 64, 2]);
    expect(pages.map((copy) => shown(copy)[0])).toEqual([0, 64, 128]);
    for (const copy of pages) {
      expect(copy.querySelector('header')?.textContent).toBe('小明');
      expect(copy.querySelector<HTMLElement>('thead')!.style.display).toBe('');
    }
    expect(calls.filter((c) => c.op === 'addImage')).toHaveLength(4);
  });

  it('fails with a clear message when the copy lacks the element', async () => {
    const { body, detail } = mountReport();
    const render = renderReportPdf(
      { body, detail },
      { html2canvas: fakeHtml2Canvas([], [body.id]), JsPdf: fakeJsPdf([]) },
      laidOut(54),
    );
    await expect(render).rejects.toThrow(REPORT_MISSING_MESSAGE);
  });
});

describe('page heights', () => {
  it.each<[string, RecordsLayout, number, Array<[[number, number], number]>]>([
    ['a usual table on one page, its height rounded up', { head: 315.2, rows: [41, 41.5, 41], foot: 48 }, 3000, [[[0, 3], 487]]],
    ['no rows: the header alone', { head: 300, rows: [], foot: 0 }, 3000, [[[0, 0], 300]]],
    ['rows split where the next would pass the limit', { head: 100, rows: [50, 50, 60, 50], foot: 10 }, 220, [[[0, 2], 210], [[2, 4], 220]]],
    ['a row taller than the limit still gets a page of its own', { head: 100, rows: [50, 500, 50], foot: 10 }, 220, [[[0, 1], 160], [[1, 2], 610], [[2, 3], 160]]],
  ])('pages the records: %s', (_name, layout, max, pages) => {
    expect(recordPages(layout, max).map((p) => [p.range, p.height])).toEqual(pages);
  });

  it('measures the detail section, falling back to its box', () => {
    const section = document.createElement('section');
    Object.defineProperty(section, 'scrollHeight', { value: 812 });
    expect(detailPageHeight(section)).toBe(812);
  });

  it('builds a one-page PDF from one canvas', () => {
    const calls: PdfCall[] = [];
    const canvas = { width: 10, height: 20, toDataURL: () => 'x' } as unknown as HTMLCanvasElement;
    buildReportPdf(fakeJsPdf(calls), [canvas]);
    expect(calls.map((c) => c.op)).toEqual(['new', 'addImage']);
  });
});
