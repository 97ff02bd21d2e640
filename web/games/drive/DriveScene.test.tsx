import { render, screen } from '@testing-library/react';
import { act } from 'react';
import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { DriveScene } from './DriveScene';
import { drawDriveScene } from './driveSceneDraw';
import type { DriveImages } from './driveArt';
import type { DriveTarget } from './driveRoute';
import { defaultDriveSettings, type DriveSettings } from './driveSettings';
import { emptyDriveSnapshot } from './driveSession';

/** A 2D context that accepts every call and records the texts written. */
function recordingContext(texts: string[]): CanvasRenderingContext2D {
  return new Proxy({} as Record<string | symbol, unknown>, {
    get(target, key) {
      if (key === 'fillText') return (text: string) => texts.push(text);
      if (key in target) return target[key];
      return () => undefined;
    },
    set(target, key, value) {
      target[key] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
}

const cued: DriveTarget = { id: '0-0', arrivalMs: 4500, car: 0, lane: 0, kind: 'coin', simultaneous: false, hitMs: 3000, cueAtMs: 3000 };
const snapshot = { ...emptyDriveSnapshot, elapsedMs: 3016, targets: [cued] };
const reaction: DriveSettings = { ...defaultDriveSettings, task: 'reaction' };
const unready = { image: {} as HTMLImageElement, ready: false };
const images: DriveImages = { car: unready, blueCar: unready, coin: unready, barrier: unready };

describe('DriveScene', () => {
  let installed: InstalledClock;
  let texts: string[];
  beforeEach(() => {
    installed = installFakeClock();
    texts = [];
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => recordingContext(texts)) as never);
    vi.spyOn(HTMLCanvasElement.prototype, 'getBoundingClientRect').mockReturnValue({ width: 1280, height: 720 } as DOMRect);
  });
  afterEach(() => {
    installed.restore();
    vi.restoreAllMocks();
  });

  it('reports a cue on its first active frame and draws it with its box', () => {
    const onCueShown = vi.fn(() => 1 as const);
    render(<DriveScene snapshot={snapshot} config={reaction} onCueShown={onCueShown} />);
    expect(onCueShown).not.toHaveBeenCalled();
    act(() => installed.clock.tick());
    expect(onCueShown).toHaveBeenCalledWith('0-0');
    expect(texts).toEqual(expect.arrayContaining(['→', '换道 · 右道']));
    expect(screen.getByRole('img', { name: '方向提示出现后换道，金车和蓝车分别独立控制' })).toBeInTheDocument();
  });

  it('marks nothing while inactive and stops drawing when unmounted', () => {
    const onCueShown = vi.fn(() => 1 as const);
    const view = render(<DriveScene snapshot={snapshot} config={reaction} active={false} onCueShown={onCueShown} />);
    act(() => installed.clock.tick());
    expect(onCueShown).not.toHaveBeenCalled();
    expect(texts).toContain('←');
    view.unmount();
    expect(installed.clock.pendingFrames).toBe(0);
  });
});

it('labels the change line of the rhythm task', () => {
  const texts: string[] = [];
  const config: DriveSettings = { ...defaultDriveSettings, task: 'rhythm', mode: 'dual' };
  drawDriveScene(recordingContext(texts), { w: 800, h: 450, snapshot: emptyDriveSnapshot, config, items: [], images, reducedMotion: false });
  expect(texts).toEqual(['换道线']);
});
