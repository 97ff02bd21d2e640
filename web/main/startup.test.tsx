import { readFileSync } from 'node:fs';
import path from 'node:path';
import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { FakeStorage, installFakeStorage } from '../host/testing/fakeStorage';
import { APP_VERSION, SERVICE_BASE_URL } from '../lib/config';
import { GateTree, LOADING_TEXT, mountGateTree, pageFor, showLoadingLine } from './startup';

// The pages load on demand; their module graphs (three.js for the preview) take
// long to load on a busy machine, so each wait is for the page, not for a time.
const untilShown = (check: () => void) => vi.waitFor(check, { timeout: 60_000, interval: 20 });

describe('pageFor', () => {
  it.each([
    ['/', 'main'],
    ['/sports-scene-preview', 'sports-scene-preview'],
    ['/sports-scene-preview/', 'main'],
    ['/anything', 'main'],
  ])('%s → %s', (path, page) => {
    expect(pageFor(path)).toBe(page);
  });
});

describe('start-up', () => {
  it('has the loading line in the page itself and loads the script without holding the page back', () => {
    const html = readFileSync(path.join(__dirname, '..', 'index.html'), 'utf8');
    const page = new DOMParser().parseFromString(html, 'text/html');
    expect(page.querySelector('#root > .app-loading[data-placeholder]')?.textContent).toBe(LOADING_TEXT);
    expect(page.querySelector('script[type="module"]')?.hasAttribute('async')).toBe(true);
    // The interface drops this once it starts (the desktop tests check the fonts).
    expect(page.documentElement.hasAttribute('data-first-screen')).toBe(true);
  });
  it('shows the loading line, then the gate tree with the main interface', async () => {
    const restore = installFakeStorage(new FakeStorage());
    const container = document.createElement('div');
    document.body.appendChild(container);
    const root = createRoot(container);
    act(() => showLoadingLine(root));
    expect(container.querySelector('.app-loading')).toHaveTextContent(LOADING_TEXT);
    expect(LOADING_TEXT).toBe('正在载入Velora…');
    await act(() => mountGateTree(root, '/'));
    await untilShown(() => expect(container.querySelector('.lg-gate')).not.toBeNull());
    act(() => root.unmount());
    container.remove();
    restore();
  });
  it('mounts the sports scene preview for its path instead of the main interface', async () => {
    const restore = installFakeStorage(new FakeStorage());
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const container = document.createElement('div');
    document.body.appendChild(container);
    const root = createRoot(container);
    await act(() => mountGateTree(root, '/sports-scene-preview'));
    await untilShown(() => expect(container.querySelector('main.sports-scene-preview')).not.toBeNull());
    expect(container.querySelectorAll('.sports-scene-panel')).toHaveLength(2);
    expect(container.querySelector('.lg-gate')).toBeNull();
    act(() => root.unmount());
    container.remove();
    quiet.mockRestore();
    restore();
  });
});

describe('GateTree', () => {
  it('mounts the record sync beside the page, inside the update gate', () => {
    const { container } = render(
      <GateTree
        Page={() => <main>page</main>}
        AutoUpdateGate={({ children }: { children?: ReactNode }) => <section>{children}</section>}
        updateConfig={{ slug: 'tempovia', server: '', enabled: false }}
        CloudRecordSync={({ server, appVersion }) => <i data-server={server} data-version={appVersion} />}
      />,
    );
    const sync = container.querySelector('section > main + i');
    expect(sync).toHaveAttribute('data-server', SERVICE_BASE_URL);
    expect(sync).toHaveAttribute('data-version', APP_VERSION);
    expect(APP_VERSION).toBe('0.159.0');
  });
});
