import { act } from '@testing-library/react';
import { createRoot } from 'react-dom/client';
import { FakeStorage, installFakeStorage } from '../host/testing/fakeStorage';
import { LOADING_TEXT, mountGateTree, pageFor, showLoadingLine } from './startup';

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
  it('shows the loading line, then the gate tree with the main interface', async () => {
    const restore = installFakeStorage(new FakeStorage());
    const container = document.createElement('div');
    document.body.appendChild(container);
    const root = createRoot(container);
    act(() => showLoadingLine(root));
    expect(container.querySelector('.app-loading')).toHaveTextContent(LOADING_TEXT);
    expect(LOADING_TEXT).toBe('正在载入Velora…');
    await act(() => mountGateTree(root, '/'));
    await vi.waitFor(() => expect(container.querySelector('.lg-gate')).not.toBeNull());
    act(() => root.unmount());
    container.remove();
    restore();
  });
});
