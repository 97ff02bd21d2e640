import type { Group } from 'three';
import { installFakeClock, type InstalledClock } from '../engine/testing/fakeClock';
import { addPreviewBall, mountPreviewScene } from './previewScene';
import { fakeRenderer } from './testing/fakeRenderer';

let installed: InstalledClock;
beforeEach(() => {
  installed = installFakeClock();
});
afterEach(() => installed.restore());

function holder(width: number, height: number): HTMLDivElement {
  const element = document.createElement('div');
  element.appendChild(document.createElement('span'));
  Object.defineProperty(element, 'clientWidth', { value: width });
  Object.defineProperty(element, 'clientHeight', { value: height });
  return element;
}

describe('preview scene', () => {
  it('replaces the holder with its canvas and sizes the camera', () => {
    const element = holder(900, 500);
    const renderer = fakeRenderer();
    const cleanup = mountPreviewScene(element, 'basketball', () => renderer);
    expect(element.children).toHaveLength(1);
    expect(element.firstChild).toBe(renderer.domElement);
    expect(renderer.sizes).toEqual([[900, 500]]);
    expect(cleanup.camera!.aspect).toBeCloseTo(1.8, 9);
    cleanup();
  });

  it('gives a holder of height 0 the aspect width / 1', () => {
    const cleanup = mountPreviewScene(holder(640, 0), 'soccer', () => fakeRenderer());
    expect(cleanup.camera!.aspect).toBe(640);
    cleanup();
  });

  it('turns with drags, zooms with the wheel and cancels page scrolling', () => {
    const element = holder(800, 600);
    const cleanup = mountPreviewScene(element, 'soccer', () => fakeRenderer());
    element.dispatchEvent(new MouseEvent('pointerdown', { clientX: 100, clientY: 100 }));
    element.dispatchEvent(new MouseEvent('pointermove', { clientX: 300, clientY: 200 }));
    expect(cleanup.view!.targetYaw).toBeCloseTo(0.42, 9);
    expect(cleanup.view!.targetPitch).toBeCloseTo(0.18, 9);
    element.dispatchEvent(new MouseEvent('pointerup'));
    expect(cleanup.view!.dragging).toBe(false);
    const scroll = new WheelEvent('wheel', { deltaY: 500, cancelable: true });
    element.dispatchEvent(scroll);
    expect(scroll.defaultPrevented).toBe(true);
    expect(cleanup.view!.targetZoom).toBe(1.28);
    for (let i = 0; i < 400; i += 1) installed.clock.tick(16);
    expect(cleanup.camera!.position.z).toBeCloseTo(7.872, 3);
    cleanup();
  });

  it('stops its frame loop and empties the holder on cleanup', () => {
    const element = holder(800, 600);
    const renderer = fakeRenderer();
    const cleanup = mountPreviewScene(element, 'basketball', () => renderer);
    installed.clock.tick(16);
    expect(renderer.renders).toBe(1);
    expect(installed.clock.pendingFrames).toBe(1);
    cleanup();
    expect(installed.clock.pendingFrames).toBe(0);
    expect(element.children).toHaveLength(0);
    expect(renderer.disposed).toBe(true);
    element.dispatchEvent(new WheelEvent('wheel', { deltaY: 500, cancelable: true }));
    expect(cleanup.view!.targetZoom).toBe(1);
  });

  it.each(['basketball', 'soccer'] as const)('keeps every %s bobbing just above the floor', (kind) => {
    const cleanup = mountPreviewScene(holder(800, 600), kind, () => fakeRenderer());
    for (let i = 0; i < 90; i += 1) {
      installed.clock.tick(16);
      for (const ball of cleanup.balls!) {
        const r = ball.userData.radius as number;
        expect(ball.position.y - r).toBeGreaterThanOrEqual(0);
        expect(ball.position.y - r).toBeLessThanOrEqual(0.035 + 1e-9);
      }
    }
    cleanup();
  });

  it.each([
    ['basketball', 1, 0.36],
    ['soccer', 0.64, 0.2048],
  ] as const)('stands a %s of scale %f on the floor', (kind, scale, r) => {
    const set = { add: vi.fn() } as unknown as Group;
    const ball = addPreviewBall(set, kind, 1, 2, scale);
    expect(ball.position.toArray().map((v) => +v.toFixed(6))).toEqual([1, r, 2]);
  });
});
