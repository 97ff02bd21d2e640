import { installFakeHost } from './testing/fakeHost';
import { setWebviewZoom } from './webview';

describe('setWebviewZoom', () => {
  it('sends the zoom factor to the webview plugin', async () => {
    const host = installFakeHost({ 'plugin:webview|set_webview_zoom': () => null });
    await setWebviewZoom(0.8);
    expect(host.calls).toEqual([{ name: 'plugin:webview|set_webview_zoom', args: { value: 0.8 }, headers: undefined }]);
    host.uninstall();
  });
});
