import { render } from '@testing-library/react';
import SportsScenePreview from './SportsScenePreview';

const mounted: { kind: string; cleanup: ReturnType<typeof vi.fn> }[] = [];
vi.mock('./previewScene', () => ({
  mountPreviewScene: (_holder: HTMLElement, kind: string) => {
    const cleanup = vi.fn();
    mounted.push({ kind, cleanup });
    return cleanup;
  },
}));

describe('sports scene preview page', () => {
  it('shows basketball then football and releases both sets on unmount', () => {
    const { container, unmount } = render(<SportsScenePreview />);
    const page = container.querySelector('main.sports-scene-preview')!;
    const panels = [...page.querySelectorAll('section.sports-scene-panel')];
    expect(panels.map((p) => p.className)).toEqual(['sports-scene-panel basketball', 'sports-scene-panel soccer']);
    expect(panels.every((p) => p.querySelector('div.sports-scene-canvas'))).toBe(true);
    const live = mounted.slice(-2);
    expect(live.map((m) => m.kind)).toEqual(['basketball', 'soccer']);
    unmount();
    for (const m of live) expect(m.cleanup).toHaveBeenCalled();
  });
});
