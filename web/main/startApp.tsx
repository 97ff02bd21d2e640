import { createRoot } from 'react-dom/client';
import { watchHostInputStamps } from '../engine/hostInputStamps';
import { watchEventStamps } from '../engine/tapTime';
import { PRODUCT_NAME } from '../lib/config';
import { applyPlatformAdaptation } from '../host/platform';
import { mountGateTree, showLoadingLine } from './startup';
import { startViewportZoom } from './viewportZoom';

/** Takes over the page's loading line with React and mounts the interface behind it. */
export function startApp(): void {
  document.documentElement.removeAttribute('data-first-screen');
  applyPlatformAdaptation();
  // Every press and pointer move from now on teaches how the input's stamps run.
  watchEventStamps();
  watchHostInputStamps();
  startViewportZoom();
  const root = createRoot(document.getElementById('root')!);
  showLoadingLine(root);
  document.title = PRODUCT_NAME;
  void mountGateTree(root, window.location.pathname);
}
