// What the 3-D scenes leave out when WebGL is drawn by the processor (Mesa's
// llvmpipe). There multisampled edges and anisotropic texture filtering made
// the fragment work several times longer, and big shadow maps are drawn pixel
// by pixel too; at the small drawing sizes such a machine ends up at, they add
// little. Vertices are shaded on the page's own thread there, so a detailed
// moving object drawn once more into a shadow map costs the frame as much as
// its own drawing: a coarse stand-in casts its shadow instead, and models that
// come in a lighter version load that one. WebKit hides the GL renderer's name from the page, so the host says
// which it is. On a GPU nothing changes.

export interface DrawingLimits {
  /** Whether contexts may smooth edges (multisampling). */
  antialias: boolean;
  /** The most texture anisotropy used. */
  maxAnisotropy: number;
  /** The largest shadow map side, in pixels. */
  maxShadowMapSize: number;
  /** Whether detailed moving objects cast their shadows through a coarse stand-in. */
  coarseShadowCasters: boolean;
  /** Whether a model with a lighter version (fewer triangles, the same look) loads that one. */
  lightModels: boolean;
}

const gpu: DrawingLimits = { antialias: true, maxAnisotropy: Infinity, maxShadowMapSize: Infinity, coarseShadowCasters: false, lightModels: false };
const software: DrawingLimits = { antialias: false, maxAnisotropy: 1, maxShadowMapSize: 512, coarseShadowCasters: true, lightModels: true };

declare global {
  interface Window {
    /** Set by the desktop host when Mesa's software rasteriser draws WebGL. */
    __SOFTWARE_GL__?: boolean;
  }
}

export function drawsInSoftware(): boolean {
  return typeof window !== 'undefined' && window.__SOFTWARE_GL__ === true;
}

export function drawingLimits(inSoftware = drawsInSoftware()): DrawingLimits {
  return inSoftware ? software : gpu;
}

/** The layer of objects only shadow cameras see, besides what the scene's camera sees. */
export const SHADOW_ONLY_LAYER = 1;

/** The shadow map side a light gets for the side it asks for. */
export function shadowMapSize(wanted: number, limits = drawingLimits()): number {
  return Math.min(wanted, limits.maxShadowMapSize);
}

/** Caps the anisotropy three.js sets on textures, whatever each texture asks for. */
export function capAnisotropy(renderer: { capabilities: { getMaxAnisotropy: () => number } }, most: number): void {
  const { capabilities } = renderer;
  const supported = capabilities.getMaxAnisotropy();
  capabilities.getMaxAnisotropy = () => Math.min(supported, most);
}
