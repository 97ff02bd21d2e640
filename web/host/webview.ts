import { invoke } from './invoke';

/** The zoom factor of the current web view, which outlives a reload of the page. */
export async function webviewZoom(): Promise<number> {
  return invoke('plugin:webview|webview_zoom');
}

/** Sets the zoom factor of the current web view. */
export async function setWebviewZoom(value: number): Promise<void> {
  await invoke('plugin:webview|set_webview_zoom', { value });
}
