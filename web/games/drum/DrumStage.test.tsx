import { act, render } from '@testing-library/react';
import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import type { DrumPose } from './drumMotion';
import type { DrumSceneView } from './drumScene';
import { DrumStage } from './DrumStage';

let installed: InstalledClock;
beforeEach(() => {
  installed = installFakeClock();
});
afterEach(() => installed.restore());

function fakeScene() {
  const frames: { pose: DrumPose; color: string }[] = [];
  const view: DrumSceneView & { disposed: number; sizes: [number, number][] } = {
    disposed: 0,
    sizes: [],
    resize(width, height) {
      this.sizes.push([width, height]);
    },
    render(pose, color) {
      frames.push({ pose: structuredClone(pose), color });
    },
    dispose() {
      this.disposed += 1;
    },
  };
  const factory = vi.fn((host: HTMLElement) => {
    expect(host).toHaveClass('drum-stage');
    return view;
  });
  return { view, frames, factory };
}

const base = { phase: 0, beat: 1, combo: 0, paused: false, strike: 0, hitKind: null };

describe('DrumStage', () => {
  it('builds the scene once, poses it every frame from the latest props, and releases it on unmount', () => {
    const { view, frames, factory } = fakeScene();
    const { rerender, unmount } = render(<DrumStage {...base} createScene={factory} />);
    expect(view.sizes).toHaveLength(1);
    act(() => installed.clock.tick(16));
    rerender(<DrumStage {...base} beat={9} phase={0.5} strike={1} createScene={factory} />);
    act(() => installed.clock.tick(16));
    act(() => installed.clock.tick(16));
    expect(factory).toHaveBeenCalledTimes(1);
    expect(frames).toHaveLength(3);
    expect(frames[0].color).toBe('#5ac3c5');
    expect(frames[1].color).toBe('#d3a75d');
    // the first strike lifts the right stick's tip from the head
    expect(frames[1].pose.sticks[1].tip.y).toBeCloseTo(1.76 + 0.025, 10);
    expect(frames[2].pose.time - frames[1].pose.time).toBe(16);
    unmount();
    expect(view.disposed).toBe(1);
    expect(installed.clock.pendingFrames).toBe(0);
  });

  it('stands still while paused but keeps drawing', () => {
    const { frames, factory } = fakeScene();
    render(<DrumStage {...base} paused phase={0.4} createScene={factory} />);
    act(() => installed.clock.run(100));
    expect(frames.length).toBeGreaterThan(3);
    expect(new Set(frames.map((f) => f.pose.time))).toEqual(new Set([0]));
  });

  it('falls back to a flat drum head when the scene cannot be built', () => {
    const factory = vi.fn(() => {
      throw new Error('Error creating WebGL context.');
    });
    const { container, rerender } = render(<DrumStage {...base} phase={0} createScene={factory} />);
    expect(container.querySelector('.drum-stage.flat')).toHaveTextContent('拍');
    const ring = () => (container.querySelector('.drum-flat-ring') as HTMLElement).style.transform;
    expect(ring()).toBe('scale(1)');
    rerender(<DrumStage {...base} phase={0.5} createScene={factory} />);
    expect(ring()).toBe('scale(0.65)');
    expect(installed.clock.pendingFrames).toBe(0);
  });
});
