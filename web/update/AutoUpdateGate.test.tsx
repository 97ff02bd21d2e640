import { act, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { installFakeHost, type FakeHost } from '../host/testing/fakeHost';
import { makeUpdateConfig } from './updateConfig';

const SERVER = 'https://updates.example.test';
const FOOT = '。更新完成后软件会自动重新打开，请不要关闭电脑。本机训练数据不受影响。';

// The run is once per page load: every test gets a fresh module, as a new page would.
async function freshGate() {
  vi.resetModules();
  return (await import('./AutoUpdateGate')).default;
}

const later = <T,>(ms: number, value: T, fail = false) =>
  new Promise<T>((ok, no) => setTimeout(() => (fail ? no(value) : ok(value)), ms));

describe('AutoUpdateGate', () => {
  let host: FakeHost | undefined;
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers();
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    host?.uninstall();
    host = undefined;
    warn.mockRestore();
    vi.useRealTimers();
  });

  it.each([
    ['in a plain browser', false, SERVER],
    ['without a server', true, ''],
  ])('shows the children at once %s and calls nothing', async (_label, shell, server) => {
    if (shell) host = installFakeHost();
    const Gate = await freshGate();
    render(<Gate config={makeUpdateConfig(server)}>应用</Gate>);
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(host?.calls ?? []).toEqual([]);
  });

  it('asks the host, shows the start screen, then opens on a null answer after 200 ms without a warning', async () => {
    host = installFakeHost({ app_update_check: () => later(200, null) });
    const Gate = await freshGate();
    render(<Gate config={makeUpdateConfig(SERVER)}>应用</Gate>);
    expect(screen.getByText('正在启动…')).toHaveClass('cv-update-card', 'cv-update-loading');
    expect(screen.queryByText('应用')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(host.calls).toEqual([{ name: 'app_update_check', args: { server: SERVER, slug: 'tempovia', timeoutMs: 5000 }, headers: undefined }]);
    expect(warn).not.toHaveBeenCalled();
  });

  it('opens at 5 s when the check does not answer', async () => {
    host = installFakeHost({ app_update_check: () => later(6000, { version: '9.9.9' }) });
    const Gate = await freshGate();
    render(<Gate config={makeUpdateConfig(SERVER)}>应用</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(screen.queryByText('应用')).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText('应用')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(host.callsOf('app_update_install')).toEqual([]);
  });

  it('opens and warns when the check fails', async () => {
    host = installFakeHost({ app_update_check: () => Promise.reject('本构建未启用自动更新') });
    const Gate = await freshGate();
    render(<Gate config={makeUpdateConfig(SERVER)}>应用</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(warn).toHaveBeenCalledWith('自动更新未完成，已正常进入：', { outcome: 'check-failed', error: '本构建未启用自动更新' });
  });

  it('shows the version and progress under strict mode, then opens when the install fails', async () => {
    let channel = '';
    let failInstall: (text: string) => void = () => {};
    host = installFakeHost({
      app_update_check: () => ({ version: '0.160.0', currentVersion: '0.159.0', notes: null }),
      app_update_install: (args) => {
        channel = (args as { onEvent: string }).onEvent;
        return new Promise((_ok, no) => (failInstall = no));
      },
    });
    const Gate = await freshGate();
    render(
      <StrictMode>
        <Gate config={makeUpdateConfig(SERVER)}>应用</Gate>
      </StrictMode>,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alertdialog')).toHaveAttribute('aria-live', 'polite');
    expect(screen.getByText('软件更新')).toHaveClass('cv-update-eyebrow');
    expect(screen.getByRole('heading')).toHaveTextContent('正在更新到新版本 0.160.0，请稍候…');
    const bar = screen.getByRole('progressbar');
    expect(bar).not.toHaveAttribute('aria-valuenow');
    expect(bar.firstElementChild).toHaveClass('cv-update-bar-indeterminate');
    expect(bar.firstElementChild).toHaveStyle({ width: '35%' });
    expect(screen.getByText(`正在下载更新…${FOOT}`)).toHaveClass('cv-update-foot');

    act(() => host!.send(channel, { event: 'started', contentLength: 8 }));
    act(() => host!.send(channel, { event: 'progress', downloaded: 3, contentLength: 8 }));
    expect(bar).toHaveAttribute('aria-valuenow', '38');
    expect(bar.firstElementChild).not.toHaveClass('cv-update-bar-indeterminate');
    expect(bar.firstElementChild).toHaveStyle({ width: '38%' });
    expect(screen.getByText(`已下载 38%${FOOT}`)).toBeInTheDocument();

    await act(async () => failInstall('下载失败'));
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(host.callsOf('app_update_check')).toHaveLength(1);
    expect(host.callsOf('app_update_install')).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith('自动更新未完成，已正常进入：', { outcome: 'install-failed', version: '0.160.0', error: '下载失败' });
  });

  it('stays on the progress screen after a successful install', async () => {
    host = installFakeHost({ app_update_check: () => ({ version: '0.160.0' }), app_update_install: () => null });
    const Gate = await freshGate();
    render(<Gate config={makeUpdateConfig(SERVER)}>应用</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
    expect(screen.queryByText('应用')).toBeNull();
  });

  it('lets the user go on without the update: the host is told to cancel and the gate stays open', async () => {
    host = installFakeHost({
      app_update_check: () => ({ version: '0.160.0' }),
      app_update_install: () => new Promise(() => {}),  // a download that never ends
      app_update_cancel: () => null,
    });
    const Gate = await freshGate();
    const first = render(<Gate config={makeUpdateConfig(SERVER)}>应用</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByText('应用')).toBeNull();
    act(() => screen.getByRole('button', { name: '暂不更新，继续使用' }).click());
    expect(screen.getByText('应用')).toBeInTheDocument();
    expect(host.callsOf('app_update_cancel')).toHaveLength(1);
    first.unmount();
    render(<Gate config={makeUpdateConfig(SERVER)}>二</Gate>);  // a later mounting stays open too
    expect(screen.getByText('二')).toBeInTheDocument();
  });

  it('a second mounting in the same page load calls no command again', async () => {
    host = installFakeHost({ app_update_check: () => null });
    const Gate = await freshGate();
    const first = render(<Gate config={makeUpdateConfig(SERVER)}>一</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(0));
    first.unmount();
    render(<Gate config={makeUpdateConfig(SERVER)}>二</Gate>);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('二')).toBeInTheDocument();
    expect(host.calls).toHaveLength(1);
  });
});

describe('updateConfig', () => {
  it.each([
    ['', false],
    [SERVER, true],
  ])('server %j → enabled %s', (server, enabled) => {
    expect(makeUpdateConfig(server)).toEqual({ slug: 'tempovia', server, enabled });
  });
});
