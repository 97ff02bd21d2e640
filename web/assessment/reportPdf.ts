// The report as a PDF of page images: each page is one element of the report
// rendered by html2canvas in a copy of the document laid out at 1920 px, so
// the Chinese text needs no fonts inside the PDF.
import type html2canvasType from 'html2canvas';
import type { jsPDF as JsPdfType } from 'jspdf';

export type Html2Canvas = typeof html2canvasType;
export type JsPdfConstructor = typeof JsPdfType;

export const REPORT_MISSING_MESSAGE = '报告内容未能准备完成';
export const REPORT_BACKGROUND = '#050d1f';
export const CAPTURE_SCALE = 1.25;
export const CAPTURE_WINDOW_WIDTH = 1920;
export const CAPTURE_WINDOW_MIN_HEIGHT = 1080;
export const CAPTURE_WIDTH = 1840;
export const PAGE_ONE_HEIGHT = 1080;
export const JPEG_QUALITY = 0.9;

export const EXPORT_COPY_CLASS = 'rar-export-copy';
export const EXPORT_RECORDS_CLASS = 'rar-export-records';
export const RECORDS_BLOCK_CLASS = 'rar-records';

/** Tallest records page, in CSS px: a longer table goes on over more pages, each with the header and the table's head. */
export const RECORDS_PAGE_MAX_HEIGHT = 3000;

/** The laid-out records copy: the height above the first row, each row's height, and below the last. */
export interface RecordsLayout {
  head: number;
  rows: number[];
  foot: number;
}

/** One records page: its [first, end) rows and its height in CSS px. */
export interface RecordsPage {
  range: [number, number];
  height: number;
}

/**
 * Splits the measured rows into pages no taller than the limit (a page holds
 * at least one row, however tall); one page without rows when there are none.
 */
export function recordPages(layout: RecordsLayout, maxHeight = RECORDS_PAGE_MAX_HEIGHT): RecordsPage[] {
  const { head, rows, foot } = layout;
  const pages: RecordsPage[] = [];
  let first = 0;
  let height = head + foot;
  rows.forEach((row, i) => {
    if (i > first && height + row > maxHeight) {
      pages.push({ range: [first, i], height: Math.ceil(height) });
      first = i;
      height = head + foot;
    }
    height += row;
  });
  pages.push({ range: [first, rows.length], height: Math.ceil(height) });
  return pages;
}

function positionCopy(copy: HTMLElement): void {
  Object.assign(copy.style, {
    position: 'absolute', left: '0px', top: '0px', width: `${CAPTURE_WIDTH}px`, margin: '0px',
  });
  // html2canvas pins each SVG to its on-screen computed style (sizes included); the
  // report's SVGs carry their looks in attributes and classes, so the copy's layout sizes them again.
  for (const svg of copy.querySelectorAll('svg')) svg.removeAttribute('style');
}

/**
 * Lays out a copy of the report body as the records page beside the real one
 * (so it inherits the same styles), out of sight, and measures it.
 */
export function measureRecordsLayout(body: HTMLElement): RecordsLayout {
  const holder = document.createElement('div');
  Object.assign(holder.style, {
    position: 'absolute', left: '-30000px', top: '0px', width: `${CAPTURE_WIDTH}px`, visibility: 'hidden',
  });
  const copy = body.cloneNode(true) as HTMLElement;
  for (const element of [copy, ...copy.querySelectorAll('[id]')]) element.removeAttribute('id');
  positionCopy(copy);
  prepareRecordsPage(copy);
  holder.append(copy);
  (body.parentElement ?? document.body).append(holder);
  try {
    const box = copy.getBoundingClientRect();
    const rows = [...copy.querySelectorAll<HTMLElement>(`.${RECORDS_BLOCK_CLASS} tbody tr`)].map((row) => row.getBoundingClientRect());
    if (rows.length === 0) return { head: box.height, rows: [], foot: 0 };
    // each row reaches to the next one's top, so borders between rows are counted once
    const heights = rows.map((row, i) => (i + 1 < rows.length ? rows[i + 1].top : row.bottom) - row.top);
    return { head: rows[0].top - box.top, rows: heights, foot: box.bottom - rows[rows.length - 1].bottom };
  } finally {
    holder.remove();
  }
}

export function detailPageHeight(section: HTMLElement): number {
  const height = section.scrollHeight || section.getBoundingClientRect().height;
  return Math.ceil(height);
}

function setRecordsShown(copy: HTMLElement, shown: boolean): void {
  const block = copy.querySelector<HTMLElement>(`.${RECORDS_BLOCK_CLASS}`);
  if (block) block.style.display = shown ? 'block' : 'none';
}

export function preparePageOne(copy: HTMLElement): void {
  copy.classList.add(EXPORT_COPY_CLASS);
  copy.style.height = `${PAGE_ONE_HEIGHT}px`;
  setRecordsShown(copy, false);
}

/** Shows the per-beat block with only the table rows of [first, end). */
export function prepareRecordsPage(copy: HTMLElement, [first, end]: [number, number] = [0, Number.POSITIVE_INFINITY]): void {
  copy.classList.add(EXPORT_RECORDS_CLASS);
  setRecordsShown(copy, true);
  copy.querySelectorAll<HTMLElement>(`.${RECORDS_BLOCK_CLASS} tbody tr`).forEach((row, i) => {
    if (i < first || i >= end) row.style.display = 'none';
  });
}

export async function captureReportPage(
  html2canvas: Html2Canvas, element: HTMLElement, height: number, prepare: (copy: HTMLElement) => void = () => undefined,
): Promise<HTMLCanvasElement> {
  const id = element.id;
  return html2canvas(element, {
    backgroundColor: REPORT_BACKGROUND,
    scale: CAPTURE_SCALE,
    windowWidth: CAPTURE_WINDOW_WIDTH,
    windowHeight: Math.max(CAPTURE_WINDOW_MIN_HEIGHT, height),
    x: 0,
    y: 0,
    width: CAPTURE_WIDTH,
    height: Math.max(1, height),
    scrollX: 0,
    scrollY: 0,
    logging: false,
    onclone: (doc: Document) => {
      const copy = doc.getElementById(id);
      if (!copy) throw new Error(REPORT_MISSING_MESSAGE);
      positionCopy(copy);
      prepare(copy);
    },
  });
}

/** One JPEG page per canvas, each page exactly the canvas's size. */
export function buildReportPdf(JsPdf: JsPdfConstructor, canvases: readonly HTMLCanvasElement[]): Uint8Array {
  const [first, ...rest] = canvases;
  const pdf = new JsPdf({
    orientation: 'landscape',
    unit: 'px',
    format: [first.width, first.height],
    hotfixes: ['px_scaling'],
    compress: true,
  });
  const draw = (canvas: HTMLCanvasElement) => {
    pdf.addImage(canvas.toDataURL('image/jpeg', JPEG_QUALITY), 'JPEG', 0, 0, canvas.width, canvas.height);
  };
  draw(first);
  for (const canvas of rest) {
    pdf.addPage([canvas.width, canvas.height], canvas.width >= canvas.height ? 'landscape' : 'portrait');
    draw(canvas);
  }
  return new Uint8Array(pdf.output('arraybuffer'));
}

/** Fonts loaded and every image of the report decoded; an image that fails is skipped. */
export async function waitForReportAssets(root: HTMLElement): Promise<void> {
  await document.fonts?.ready;
  const images = [...root.querySelectorAll('img')];
  await Promise.all(images.map((img) => (typeof img.decode === 'function' ? img.decode().catch(() => undefined) : undefined)));
}

export interface ReportPages {
  body: HTMLElement;
  /** The detail section; absent for a report without a conclusion. */
  detail: HTMLElement | null;
}

export interface PdfLibraries {
  html2canvas: Html2Canvas;
  JsPdf: JsPdfConstructor;
}

export async function loadPdfLibraries(): Promise<PdfLibraries> {
  const [canvasModule, pdfModule] = await Promise.all([import('html2canvas'), import('jspdf')]);
  return { html2canvas: canvasModule.default, JsPdf: pdfModule.jsPDF };
}

/** Renders the pages one after the other and builds the PDF's bytes. */
export async function renderReportPdf(
  pages: ReportPages, libraries: PdfLibraries, measure: (body: HTMLElement) => RecordsLayout = measureRecordsLayout,
): Promise<Uint8Array> {
  const { html2canvas, JsPdf } = libraries;
  const canvases = [await captureReportPage(html2canvas, pages.body, PAGE_ONE_HEIGHT, preparePageOne)];
  if (pages.detail) canvases.push(await captureReportPage(html2canvas, pages.detail, detailPageHeight(pages.detail)));
  for (const { range, height } of recordPages(measure(pages.body))) {
    canvases.push(await captureReportPage(html2canvas, pages.body, height, (copy) => prepareRecordsPage(copy, range)));
  }
  return buildReportPdf(JsPdf, canvases);
}
