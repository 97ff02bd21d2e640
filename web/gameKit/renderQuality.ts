// Drawing quality of the 3-D game scenes, lowered step by step while frames
// come slower than 30 a second (a machine without a graphics card draws with
// the processor). Only what is drawn changes: fewer pixels, then shadows that
// stop following moving objects. The games' clocks never depend on it.

export const QUALITY_BUDGET_MS = 1000 / 30;
/** Frames ignored after a scene starts (its first frames compile shaders and upload pictures)... */
export const QUALITY_WARM_UP_FRAMES = 3;
/** ...and at least this much time. */
export const QUALITY_WARM_UP_MS = 1000;
/** Frames whose median decides one step, or fewer (at least 3) once they took this long. */
export const QUALITY_WINDOW = 12;
export const QUALITY_WINDOW_MS = 1500;

/** The parts of a three.js renderer the quality steps touch. */
export interface QualityRenderer {
  getPixelRatio?: () => number;
  setPixelRatio?: (ratio: number) => void;
  shadowMap?: { autoUpdate: boolean; needsUpdate: boolean };
}

export interface QualityStep {
  /** Share of the full pixel ratio. */
  pixels: number;
  /** Whether shadows are drawn again every frame. */
  liveShadows: boolean;
}

export const qualitySteps: readonly QualityStep[] = [
  { pixels: 1, liveShadows: true },
  { pixels: 0.75, liveShadows: true },
  { pixels: 0.75, liveShadows: false },
  { pixels: 0.55, liveShadows: false },
  { pixels: 0.4, liveShadows: false },
  { pixels: 0.3, liveShadows: false },
];

// The step each kind of scene settled on, so the next round starts there.
const settled = new Map<string, number>();

export class RenderQuality {
  step = 0;
  private readonly fullRatio: number;
  private readonly recent: number[] = [];
  private warmUp = QUALITY_WARM_UP_FRAMES;
  private warmUpMs = QUALITY_WARM_UP_MS;
  private recentMs = 0;
  private lastDrawn: number | null = null;

  constructor(
    private readonly renderer: QualityRenderer,
    private readonly kind: string,
  ) {
    this.fullRatio = renderer.getPixelRatio?.() ?? 1;
    const start = settled.get(kind) ?? 0;
    if (start > 0) this.apply(start);
  }

  /** Reports that a frame is drawn at `now` (ms); its duration is the time since the last one. */
  drawnAt(now: number): void {
    if (this.lastDrawn !== null) this.frame(now - this.lastDrawn);
    this.lastDrawn = now;
  }

  /** Reports the real duration of one drawn frame. */
  frame(ms: number): void {
    if (this.warmUp > 0 || this.warmUpMs > 0) {
      this.warmUp -= 1;
      this.warmUpMs -= ms;
      return;
    }
    this.recent.push(ms);
    this.recentMs += ms;
    if (this.recent.length < QUALITY_WINDOW && (this.recent.length < 3 || this.recentMs < QUALITY_WINDOW_MS)) return;
    const sorted = [...this.recent].sort((a, b) => a - b);
    this.recent.length = 0;
    this.recentMs = 0;
    const median = sorted[Math.floor(sorted.length / 2)];
    if (median <= QUALITY_BUDGET_MS || this.step >= qualitySteps.length - 1) return;
    // the slower, the bigger the step down
    const down = median > 4 * QUALITY_BUDGET_MS ? qualitySteps.length : median > 2 * QUALITY_BUDGET_MS ? 2 : 1;
    this.apply(Math.min(qualitySteps.length - 1, this.step + down));
    // the new size needs a frame or two before it tells
    this.warmUp = 2;
  }

  private apply(step: number): void {
    this.step = step;
    settled.set(this.kind, step);
    const { pixels, liveShadows } = qualitySteps[step];
    this.renderer.setPixelRatio?.(this.fullRatio * pixels);
    const shadows = this.renderer.shadowMap;
    if (shadows && shadows.autoUpdate !== liveShadows) {
      shadows.autoUpdate = liveShadows;
      // one last shadow pass keeps the still scenery's shadows in place
      shadows.needsUpdate = true;
    }
  }
}

/** Whether a new renderer for this kind of scene should smooth edges: not once its scenes had to freeze shadows. */
export function wantsAntialias(kind: string): boolean {
  return (settled.get(kind) ?? 0) < 2;
}

/** Forgets the settled steps (tests). */
export function resetRenderQuality(): void {
  settled.clear();
}
