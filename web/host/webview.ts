import { invoke } from './invoke';

/** Sets the zoom factor of the current web view. */
export async function setWebviewZoom(value: number): Promise<void> {
  await invoke<void>('plugin:webview|set_webview_zoom', { value });
}
