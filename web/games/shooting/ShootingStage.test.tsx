import { act, render } from '@testing-library/react';
import { installFakeClock, type FakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { aimTopPercent } from './rangeModel';
import type { ShotEvent } from './shotEvents';
import { ShootingStage, type ShootingStageProps } from './ShootingStage';
import { recordingFactory } from './testing/fakeRangeView';

let installed: InstalledClock;
let clock: FakeClock;

beforeEach(() => {
  installed = installFakeClock();
  clock = installed.clock;
});
afterEach(() => installed.restore());

const perfect: ShotEvent = { id: 'a', kind: 'perfect', error: 0, absError: 0, index: 0 };

function setup(overrides: Partial<ShootingStageProps> = {}) {
  const factory = recordingFactory();
  const onTargetKnockedDown = vi.fn();
  const props: ShootingStageProps = {
    scene: 'cannon', events: [], progress: 0, perfectWindow: 60, intervalMs: 1000, paused: false,
    onTargetKnockedDown, createView: factory, ...overrides,
  };
  const view = render(<div data-testid="area"><ShootingStage {...props} /></div>);
  const rerender = (next: Partial<ShootingStageProps>) => {
    Object.assign(props, next);
    view.rerender(<div data-testid="area"><ShootingStage {...props} /></div>);
  };
  const run = (ms: number) => act(() => clock.run(ms, 10));
  return { ...view, factory, onTargetKnockedDown, rerender, run, props };
}

describe('ShootingStage', () => {
  it('fills the play area without taking clicks or screen-reader attention, and places the crosshair', () => {
    const { container, factory, getByTestId } = setup({ scene: 'paintball' });
    const stage = container.querySelector('.rhythm-shooting-3d-stage.paintball')!;
    expect(stage.getAttribute('aria-hidden')).toBe('true');
    expect(factory.views[0].host).toBe(stage);
    expect(getByTestId('area').style.getPropertyValue('--shooting-aim-top')).toBe(`${aimTopPercent('paintball')}%`);
  });

  it('flies a shot handed over in its events and reports the knock-down once', () => {
    const { factory, onTargetKnockedDown, rerender, run } = setup();
    rerender({ events: [perfect], progress: 0 });
    run(10);
    expect(factory.views[0].projectiles).toHaveLength(1);
    rerender({ progress: 0.62 });
    run(630);
    expect(onTargetKnockedDown).toHaveBeenCalledTimes(1);
    expect(onTargetKnockedDown).toHaveBeenCalledWith(true);
  });

  it('draws nothing new while paused', () => {
    const { factory, rerender, run } = setup();
    run(50);
    const renders = factory.views[0].renders;
    rerender({ paused: true });
    run(500);
    expect(factory.views[0].renders).toBe(renders);
    rerender({ paused: false });
    run(20);
    expect(factory.views[0].renders).toBeGreaterThan(renders);
  });

  it('builds the range afresh when the tempo changes, without refiring old shots', () => {
    const { factory, rerender, run } = setup({ events: [] });
    rerender({ events: [perfect] });
    run(20);
    rerender({ intervalMs: 800 });
    run(20);
    expect(factory.views).toHaveLength(2);
    expect(factory.views[0].disposed).toBe(true);
    expect(factory.views[1].projectiles).toHaveLength(0);
  });

  it('follows a window resize and releases the range when it unmounts', () => {
    const { factory, unmount } = setup();
    act(() => {
      window.dispatchEvent(new Event('resize'));
    });
    expect(factory.views[0].resizes).toBe(1);
    unmount();
    expect(factory.views[0].disposed).toBe(true);
    expect(clock.pendingFrames).toBe(0);
  });

  it('shows a flat range and keeps going when no three-dimensional view can be made', () => {
    const { container } = setup({
      createView: () => {
        throw new Error('no WebGL');
      },
    });
    expect(container.querySelector('.rhythm-shooting-3d-stage.cannon.flat')).not.toBeNull();
    expect(clock.pendingFrames).toBe(0);
  });
});
