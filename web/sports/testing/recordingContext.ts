// A 2D context that records what is drawn, with the fill style at each call.
export interface DrawCall {
  name: string;
  args: unknown[];
  fillStyle: unknown;
  font: string;
}

export function recordingContext(): { ctx: CanvasRenderingContext2D; calls: DrawCall[] } {
  const calls: DrawCall[] = [];
  const state: Record<string, unknown> = { fillStyle: '', font: '' };
  const gradient = { addColorStop: () => undefined };
  const ctx = new Proxy(state, {
    get(target, key: string) {
      if (key in target) return target[key];
      if (key === 'createLinearGradient') return () => gradient;
      return (...args: unknown[]) => {
        calls.push({ name: key, args, fillStyle: target.fillStyle, font: String(target.font) });
      };
    },
    set(target, key: string, value) {
      target[key] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
  return { ctx, calls };
}

/** Makes every new canvas hand out recording contexts (or none). */
export function stubCanvasContexts(available = true): DrawCall[][] {
  const recorded: DrawCall[][] = [];
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => {
    if (!available) return null;
    const { ctx, calls } = recordingContext();
    recorded.push(calls);
    return ctx;
  }) as unknown as HTMLCanvasElement['getContext']);
  return recorded;
}
