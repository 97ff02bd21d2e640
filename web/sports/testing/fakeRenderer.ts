// A renderer that draws nothing and remembers what it was asked to do.
import type { SceneRenderer } from '../sportScene';

export interface FakeRenderer extends SceneRenderer {
  sizes: [number, number][];
  renders: number;
  compiles: number;
  disposed: boolean;
  contextLost: boolean;
}

export function fakeRenderer(): FakeRenderer {
  const renderer: FakeRenderer = {
    domElement: document.createElement('canvas'),
    sizes: [],
    renders: 0,
    compiles: 0,
    disposed: false,
    contextLost: false,
    setSize: (w, h) => renderer.sizes.push([w, h]),
    render: () => { renderer.renders += 1; },
    compile: () => { renderer.compiles += 1; },
    dispose: () => { renderer.disposed = true; },
    forceContextLoss: () => { renderer.contextLost = true; },
  };
  return renderer;
}
