// Kept free of React and of the page modules: the entry script imports only
// this, so nothing heavy is compiled or run before the loading line is on screen.

/**
 * Resolves once what is on screen now has been painted (two animation
 * frames). A hidden page paints no frames, so it resolves at once when the
 * page is or becomes hidden, and after `fallbackMs` should frames never come.
 */
export function afterFirstPaint(win: Window = window, fallbackMs = 1000): Promise<void> {
  return new Promise((ok) => {
    const doc = win.document;
    if (doc.visibilityState === 'hidden') {
      ok();
      return;
    }
    const finish = () => {
      win.clearTimeout(timer);
      doc.removeEventListener('visibilitychange', onVisibility);
      ok();
    };
    const onVisibility = () => {
      if (doc.visibilityState === 'hidden') finish();
    };
    const timer = win.setTimeout(finish, fallbackMs);
    doc.addEventListener('visibilitychange', onVisibility);
    win.requestAnimationFrame(() => win.requestAnimationFrame(finish));
  });
}

/** Resolves once the page has been parsed. */
export function afterParse(doc: Document = document): Promise<void> {
  if (doc.readyState !== 'loading') return Promise.resolve();
  return new Promise((ok) => doc.addEventListener('DOMContentLoaded', () => ok(), { once: true }));
}
