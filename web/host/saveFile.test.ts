import { saveBytesAs, saveBytesWithOutcome } from './saveFile';
import { installFakeHost, type FakeHost } from './testing/fakeHost';

const PNG = { name: 'PNG 图片', extensions: ['png'] };

describe('saveBytesAs in the desktop shell', () => {
  let host: FakeHost;
  afterEach(() => host.uninstall());

  it('asks the save dialog with a safe name, then writes the bytes to the chosen path', async () => {
    host = installFakeHost({
      'plugin:dialog|save': () => '/home/u/图片/卡片 1.png',
      'plugin:fs|write_file': () => null,
    });
    const bytes = new Uint8Array([137, 80, 78, 71]);
    await expect(saveBytesAs('成绩/卡片.png', bytes, [PNG])).resolves.toBe(true);
    expect(host.callsOf('plugin:dialog|save')[0].args).toEqual({ options: { defaultPath: '成绩_卡片.png', filters: [PNG] } });
    const write = host.callsOf('plugin:fs|write_file')[0];
    expect(write.args).toBe(bytes);
    expect(write.headers).toEqual({ path: encodeURIComponent('/home/u/图片/卡片 1.png') });
  });

  it('tells where the bytes went, or that the dialog was cancelled', async () => {
    host = installFakeHost({ 'plugin:dialog|save': () => '/home/u/报告.pdf', 'plugin:fs|write_file': () => null });
    await expect(saveBytesWithOutcome('报告.pdf', new Uint8Array(1))).resolves.toEqual({ kind: 'saved', path: '/home/u/报告.pdf' });
    host.uninstall();
    host = installFakeHost({ 'plugin:dialog|save': () => null });
    await expect(saveBytesWithOutcome('报告.pdf', new Uint8Array(1))).resolves.toEqual({ kind: 'cancelled' });
  });

  it('writes nothing when the dialog is cancelled', async () => {
    host = installFakeHost({ 'plugin:dialog|save': () => null });
    await expect(saveBytesAs('a.pdf', new Uint8Array(1))).resolves.toBe(false);
    expect(host.callsOf('plugin:fs|write_file')).toHaveLength(0);
  });

  it('rejects with the host text when writing fails', async () => {
    host = installFakeHost({
      'plugin:dialog|save': () => '/tmp/a.pdf',
      'plugin:fs|write_file': () => Promise.reject('path was not chosen in a save dialog'),
    });
    await expect(saveBytesAs('a.pdf', new Uint8Array(1))).rejects.toBe('path was not chosen in a save dialog');
  });
});

describe('saveBytesAs in a plain browser', () => {
  it('downloads through a link with the safe name and the right type', async () => {
    const created: Blob[] = [];
    const createURL = vi.fn((blob: Blob) => {
      created.push(blob);
      return 'blob:x';
    });
    const revokeURL = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: createURL, revokeObjectURL: revokeURL }));
    const clicked: HTMLAnchorElement[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    vi.useFakeTimers();
    try {
      await expect(saveBytesAs('报告:小明.pdf', new Uint8Array([37, 80]))).resolves.toBe(true);
      expect(clicked).toHaveLength(1);
      expect(clicked[0].download).toBe('报告_小明.pdf');
      expect(created[0].type).toBe('application/pdf');
      expect(created[0].size).toBe(2);
      expect(document.querySelector('a[download]')).toBeNull();
      vi.runAllTimers();
      expect(revokeURL).toHaveBeenCalledWith('blob:x');
    } finally {
      vi.useRealTimers();
      click.mockRestore();
      vi.unstubAllGlobals();
    }
  });
});
