import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import { saveImageFile } from './saveImageFile';

describe('saveImageFile in the desktop shell', () => {
  let host: FakeHost;
  afterEach(() => host.uninstall());

  it.each([
    ['/home/u/小明.png', '小明-节拍命中-3月5日.png'],
    [null, null],
  ])('dialog answers %s → %s', async (path, answer) => {
    host = installFakeHost({ 'plugin:dialog|save': () => path, 'plugin:fs|write_file': () => null });
    const bytes = new Uint8Array([137, 80, 78, 71]);
    await expect(saveImageFile(bytes, '小明-节拍命中-3月5日.png', '分享图片', 'png')).resolves.toBe(answer);
    expect(host.callsOf('plugin:dialog|save')[0].args).toEqual({
      options: { defaultPath: '小明-节拍命中-3月5日.png', filters: [{ name: '分享图片', extensions: ['png'] }] },
    });
    expect(host.callsOf('plugin:fs|write_file')).toHaveLength(path === null ? 0 : 1);
  });
});
