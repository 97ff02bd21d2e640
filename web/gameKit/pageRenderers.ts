// WebGL renderers kept for the page's life and lent to one scene at a time.
// WebKitGTK frees a WebGL context's native memory (under software GL every
// buffer and the drawing buffer live in the web process) only once its canvas
// is garbage-collected, which a page with a small script heap seldom gets to:
// a context made for every round left tens of MB behind each time. A few kept
// contexts, one per set of context options, hold the process level.
import { NoToneMapping, PCFShadowMap, SRGBColorSpace, WebGLRenderer } from 'three';
import { releaseRenderer, type ReleasableRenderer } from './releaseDrawing';
import { capAnisotropy, drawingLimits } from './softwareDrawing';

/** What a context is made with; it cannot change once made. */
export interface RendererOptions {
  antialias: boolean;
  alpha: boolean;
}

/** The parts of a three.js renderer the pool sets back between scenes. */
export type PooledRenderer = Pick<
  WebGLRenderer,
  | 'domElement' | 'dispose' | 'forceContextLoss' | 'getContext' | 'setPixelRatio' | 'setSize' | 'setClearColor'
  | 'setScissorTest' | 'setRenderTarget' | 'setAnimationLoop' | 'renderLists' | 'shadowMap' | 'toneMapping'
  | 'toneMappingExposure' | 'outputColorSpace' | 'autoClear' | 'autoClearColor' | 'autoClearDepth'
  | 'autoClearStencil' | 'sortObjects' | 'clippingPlanes' | 'localClippingEnabled'
>;

export interface RendererPool<R extends PooledRenderer> {
  /** A renderer with three.js's defaults, its canvas in no page element. */
  borrow: (options: RendererOptions) => R;
  /** Takes a lent renderer back, its canvas out of the page; ends any other renderer handed in. */
  giveBack: (renderer: ReleasableRenderer) => void;
}

const keyOf = ({ antialias, alpha }: RendererOptions) => `${antialias ? 'smooth' : 'sharp'}-${alpha ? 'clear' : 'solid'}`;

const isLost = (renderer: PooledRenderer) => renderer.getContext().isContextLost();

/** Sets back what a scene may have changed to what a new renderer has. */
function setBack(renderer: PooledRenderer, options: RendererOptions): void {
  renderer.setPixelRatio(1);
  renderer.setClearColor(0x000000, options.alpha ? 0 : 1);
  renderer.setScissorTest(false);
  renderer.setRenderTarget(null);
  Object.assign(renderer.shadowMap, { enabled: false, type: PCFShadowMap, autoUpdate: true, needsUpdate: false });
  renderer.toneMapping = NoToneMapping;
  renderer.toneMappingExposure = 1;
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.autoClear = true;
  renderer.autoClearColor = true;
  renderer.autoClearDepth = true;
  renderer.autoClearStencil = true;
  renderer.sortObjects = true;
  renderer.clippingPlanes = [];
  renderer.localClippingEnabled = false;
  renderer.domElement.removeAttribute('class');
  renderer.domElement.removeAttribute('style');
}

export function createRendererPool<R extends PooledRenderer>(make: (options: RendererOptions) => R): RendererPool<R> {
  const idle = new Map<string, R[]>();
  const lent = new Map<PooledRenderer, RendererOptions>();

  return {
    borrow(options) {
      const kept = idle.get(keyOf(options)) ?? [];
      let renderer = kept.pop();
      // a context the platform took away is of no more use
      while (renderer && isLost(renderer)) {
        renderer.dispose();
        renderer = kept.pop();
      }
      renderer ??= make(options);
      setBack(renderer, options);
      lent.set(renderer, options);
      return renderer;
    },
    giveBack(renderer) {
      const options = lent.get(renderer as PooledRenderer);
      if (!options) {
        releaseRenderer(renderer);
        return;
      }
      const pooled = renderer as R;
      lent.delete(pooled);
      pooled.setAnimationLoop(null);
      pooled.setRenderTarget(null);
      pooled.renderLists.dispose();
      // a 1-pixel canvas gives back the drawing buffer while it waits
      pooled.setPixelRatio(1);
      pooled.setSize(1, 1);
      pooled.domElement.remove();
      if (isLost(pooled)) {
        pooled.dispose();
        return;
      }
      const key = keyOf(options);
      idle.set(key, [...(idle.get(key) ?? []), pooled]);
    },
  };
}

const keptRenderers = createRendererPool((options) => {
  const renderer = new WebGLRenderer(options);
  capAnisotropy(renderer, drawingLimits().maxAnisotropy);
  return renderer;
});

/**
 * The page's renderers. The drawing limits apply before the pool picks one,
 * so under software drawing a smoothed and a sharp request share one kept
 * context instead of keeping two alike.
 */
export const pageRenderers: RendererPool<WebGLRenderer> = {
  borrow: (options) => keptRenderers.borrow({ ...options, antialias: options.antialias && drawingLimits().antialias }),
  giveBack: keptRenderers.giveBack,
};
