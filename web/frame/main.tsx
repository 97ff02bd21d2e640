import { createRoot } from 'react-dom/client';
import { PRODUCT_NAME } from './config';
import { applyPlatformAdaptation } from './platform';
import { afterFirstPaint, mountGateTree, showLoadingLine } from './startup';
import { startViewportZoom } from './viewportZoom';

function start(): void {
  applyPlatformAdaptation();
  startViewportZoom();
  const root = createRoot(document.getElementById('root')!);
  showLoadingLine(root);
  document.title = PRODUCT_NAME;
  void afterFirstPaint().then(() => mountGateTree(root, window.location.pathname));
}

// The script loads asynchronously and may run before the page has been parsed.
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
