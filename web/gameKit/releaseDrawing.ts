// Gives back what a round's three.js drawing holds once the round is over. The
// page shares textures, models and materials between rounds: disposing them
// only drops their copies in this round's context (the next renderer uploads
// them again), and with those the listeners through which a shared material
// would keep this round's renderer, its context and its scene alive for good.
import type { Material, Object3D, Texture } from 'three';

/** What is released of a renderer; tests hand in a recording fake. */
export interface ReleasableRenderer {
  domElement: HTMLCanvasElement;
  dispose: () => void;
  forceContextLoss?: () => void;
}

const isTexture = (value: unknown): value is Texture => (value as Texture | null)?.isTexture === true;

/** Disposes a material and every texture it holds, shader uniforms included. */
export function disposeMaterial(material: Material): void {
  for (const value of Object.values(material)) {
    if (isTexture(value)) value.dispose();
  }
  const uniforms = (material as { uniforms?: Record<string, { value?: unknown }> }).uniforms;
  for (const uniform of Object.values(uniforms ?? {})) {
    if (isTexture(uniform?.value)) uniform.value.dispose();
  }
  material.dispose();
}

/** Disposes every geometry, material, texture and shadow map under `root`, and a scene's backdrop. */
export function disposeDrawn(root: Object3D): void {
  root.traverse((node) => {
    const drawn = node as Object3D & {
      geometry?: { dispose: () => void };
      material?: Material | Material[];
      shadow?: { dispose: () => void };
      background?: unknown;
      environment?: unknown;
    };
    drawn.geometry?.dispose();
    const materials = drawn.material === undefined ? [] : Array.isArray(drawn.material) ? drawn.material : [drawn.material];
    for (const material of materials) disposeMaterial(material);
    drawn.shadow?.dispose();
    if (isTexture(drawn.background)) drawn.background.dispose();
    if (isTexture(drawn.environment)) drawn.environment.dispose();
  });
}

/**
 * Ends a renderer: its own state, then its WebGL context, freed now rather
 * than whenever the page collects garbage (software GL keeps every buffer of
 * a context in the web process), and its canvas.
 */
export function releaseRenderer(renderer: ReleasableRenderer): void {
  renderer.dispose();
  renderer.forceContextLoss?.();
  renderer.domElement.remove();
}
