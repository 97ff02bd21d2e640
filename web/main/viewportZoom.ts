import { isDesktopShell } from '../host/bridge';
import { isAndroid } from '../host/platform';

export const DESIGN_WIDTH = 1280;
export const DESIGN_HEIGHT = 720;
const MIN_ZOOM = 0.6;
const CHANGE_THRESHOLD = 0.005;
export const REFIT_DELAY_MS = 150;

/** Zoom factor for a window whose size at zoom 1 is width x height CSS pixels. */
export function viewportZoomFor(width: number, height: number): number {
  if (!(width > 0) || !(height > 0)) return 1;
  const n = Math.min(1, width / DESIGN_WIDTH, height / DESIGN_HEIGHT);
  return Math.max(MIN_ZOOM, Math.floor(n * 100) / 100);
}

/**
 * Fits the zoom to the window now and 150 ms after the last resize, with at
 * most one zoom request in flight; a fit wanted meanwhile runs once it ends,
 * against the size the window has then. A refused request keeps the zoom in force.
 * The zoom in force is read back first: a page loaded again (after its web
 * process was lost) finds the web view still zoomed as before.
 */
export function installZoomFitter(
  win: Window, setZoom: (zoom: number) => Promise<void>, readZoom: () => Promise<number> = () => Promise.resolve(1),
): void {
  let zoom = 1;
  let busy = true;
  let wanted = false;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const fit = (): void => {
    if (busy) {
      wanted = true;
      return;
    }
    wanted = false;
    // the inner size is whole CSS pixels at the zoom in force: half a pixel undoes its rounding
    const atOne = (inner: number) => (inner > 0 ? (inner + 0.5) * zoom : 0);
    const target = viewportZoomFor(atOne(win.innerWidth), atOne(win.innerHeight));
    if (Math.abs(target - zoom) < CHANGE_THRESHOLD) return;
    busy = true;
    setZoom(target)
      .then(() => {
        zoom = target;
        win.document.documentElement.setAttribute('data-viewport-zoom', String(target));
      })
      .catch(() => {})
      .finally(() => {
        busy = false;
        if (wanted) fit();
      });
  };

  win.addEventListener('resize', () => {
    clearTimeout(timer);
    timer = setTimeout(fit, REFIT_DELAY_MS);
  });
  void readZoom()
    .then((current) => {
      if (Number.isFinite(current) && current > 0) zoom = current;
    }, () => undefined)
    .then(() => {
      busy = false;
      fit();
    });
}

/** The shell's zoom module is loaded on first use. */
async function setShellZoom(zoom: number): Promise<void> {
  const { setWebviewZoom } = await import('../host/webview');
  await setWebviewZoom(zoom);
}

async function readShellZoom(): Promise<number> {
  const { webviewZoom } = await import('../host/webview');
  return webviewZoom();
}

/** Installs the zoom fitter inside the desktop shell; elsewhere does nothing. */
export function startViewportZoom(): void {
  if (typeof window === 'undefined' || isAndroid() || !isDesktopShell()) return;
  installZoomFitter(window, setShellZoom, readShellZoom);
}
