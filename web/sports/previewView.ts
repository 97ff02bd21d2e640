// The preview sets' view: drag turns and tilts, the wheel moves the camera,
// and the view eases toward where it is heading; idle, it sways gently.
import { clamp } from './shotModel';

export interface PreviewView {
  yaw: number;
  pitch: number;
  zoom: number;
  targetYaw: number;
  targetPitch: number;
  targetZoom: number;
  dragging: boolean;
  lastX: number;
  lastY: number;
}

export const PREVIEW_CAMERA_Z = 6.15;

export function initialPreviewView(): PreviewView {
  return { yaw: 0, pitch: 0, zoom: 1, targetYaw: 0, targetPitch: 0, targetZoom: 1, dragging: false, lastX: 0, lastY: 0 };
}

export function startDrag(view: PreviewView, x: number, y: number): void {
  view.dragging = true;
  view.lastX = x;
  view.lastY = y;
}

export function dragTo(view: PreviewView, x: number, y: number): void {
  if (!view.dragging) return;
  const dx = x - view.lastX;
  const dy = y - view.lastY;
  view.lastX = x;
  view.lastY = y;
  view.targetYaw = clamp(view.targetYaw + 0.003 * dx, -0.42, 0.42);
  view.targetPitch = clamp(view.targetPitch + 0.002 * dy, -0.12, 0.18);
}

export function endDrag(view: PreviewView): void {
  view.dragging = false;
}

export function wheel(view: PreviewView, deltaY: number): void {
  view.targetZoom = clamp(view.targetZoom + 0.0008 * deltaY, 0.82, 1.28);
}

/** One frame at page time t seconds. */
export function easeView(view: PreviewView, t: number): void {
  if (!view.dragging) view.targetYaw = 0.08 * Math.sin(0.35 * t);
  view.yaw += (view.targetYaw - view.yaw) * 0.08;
  view.pitch += (view.targetPitch - view.pitch) * 0.08;
  view.zoom += (view.targetZoom - view.zoom) * 0.08;
}
