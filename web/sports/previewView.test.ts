import { PREVIEW_CAMERA_Z, dragTo, easeView, endDrag, initialPreviewView, startDrag, wheel } from './previewView';

describe('preview view', () => {
  it.each([
    ['right 200 px', 200, 0, 0.42, 0],
    ['down 100 px', 0, 100, 0, 0.18],
    ['up 100 px', 0, -100, 0, -0.12],
    ['right 50 px and down 20 px', 50, 20, 0.15, 0.04],
  ])('dragging %s', (_name, dx, dy, yaw, pitch) => {
    const view = initialPreviewView();
    startDrag(view, 300, 300);
    dragTo(view, 300 + dx, 300 + dy);
    expect(view.targetYaw).toBeCloseTo(yaw, 9);
    expect(view.targetPitch).toBeCloseTo(pitch, 9);
  });

  it('ignores pointer moves without a drag', () => {
    const view = initialPreviewView();
    dragTo(view, 500, 500);
    expect(view.targetYaw).toBe(0);
  });

  it('clamps the zoom at 1.28 and settles the camera at z 7.872', () => {
    const view = initialPreviewView();
    for (let i = 0; i < 5; i += 1) wheel(view, 100);
    expect(view.targetZoom).toBe(1.28);
    for (let i = 0; i < 600; i += 1) easeView(view, i / 60);
    expect(PREVIEW_CAMERA_Z * view.zoom).toBeCloseTo(7.872, 3);
  });

  it('gives a dragged yaw back to the idle sway once released, keeping pitch', () => {
    const view = initialPreviewView();
    startDrag(view, 0, 0);
    dragTo(view, 100, 50);
    easeView(view, 0);
    expect(view.targetYaw).toBeCloseTo(0.3, 9);
    endDrag(view);
    easeView(view, 2);
    expect(view.targetYaw).toBeCloseTo(0.08 * Math.sin(0.7), 9);
    expect(view.targetPitch).toBeCloseTo(0.1, 9);
    expect(view.yaw).toBeGreaterThan(0);
  });
});
