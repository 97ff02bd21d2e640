import type { HitGrade } from '../../engine';
import { RangeSession, type RangeInput } from './rangeSession';
import type { ShotEvent } from './shotEvents';
import type { ShootingScene } from './shootingVariant';
import { FakeRangeView } from './testing/fakeRangeView';

const shot = (id: string, kind: HitGrade, error: number, index: number): ShotEvent => ({
  id, kind, error, absError: Math.abs(error), index,
});

/** A range at 60 BPM whose beat position follows its page clock: beat 0 at page time 0. */
function setup(scene: ShootingScene = 'cannon', initial: ShotEvent[] = []) {
  const view = new FakeRangeView(scene);
  const knocked: boolean[] = [];
  let now = 0;
  const input: RangeInput = { events: [...initial], progress: 0, perfectWindow: 60 };
  const session = new RangeSession({
    scene, intervalMs: 1000, view, now, input, onTargetKnockedDown: (p) => knocked.push(p), random: () => 0.5,
  });
  /** Runs a frame every 10 ms for `ms`; the beat position moves 0.01 after each frame that is not paused. */
  const run = (ms: number, paused = false) => {
    for (let i = 0; i < ms / 10; i += 1) {
      now += 10;
      session.frame(now, input, paused);
      if (!paused) input.progress = Math.round((input.progress + 0.01) * 1e9) / 1e9;
    }
  };
  const fire = (event: ShotEvent) => {
    input.events = [...input.events, event];
  };
  return { view, knocked, session, input, run, fire, at: (p: number) => { input.progress = p; } };
}

describe('RangeSession', () => {
  it('knocks down target 0 on the centre line 620 ms after a perfect cannon shot on the first beat', () => {
    const { view, knocked, run, fire } = setup('cannon');
    expect(view.targets.get(0)!.x).toBeCloseTo(-1.271, 9);
    fire(shot('a', 'perfect', 0, 0));
    run(10);
    expect(view.projectiles).toHaveLength(1);
    expect(view.projectiles[0].start).toEqual({ x: 0, y: 0.58, z: 1.05 });
    run(610);
    expect(knocked).toEqual([]);
    run(10);
    expect(knocked).toEqual([true]);
    expect(view.projectiles[0].removed).toBe(true);
    // It landed where target 0 crossed the line when the shot arrived.
    expect(view.impacts[0].at.x).toBeCloseTo(0, 9);
    expect(view.targets.get(0)!.x).toBeCloseTo(0, 9);
    expect(view.impacts[0].plan.style).toBe('hit');
    expect(view.impacts[0].plan.particles.some((p) => p.kind === 'sparkle')).toBe(true);
    run(380);
    expect(view.targets.get(0)!.angle).toBeCloseTo(-Math.PI / 2, 3);
  });

  it('sends a miss 200 ms early wide to the left with a dull impact and no knock-down', () => {
    const { view, knocked, run, fire, at } = setup('cannon');
    at(-0.2);
    fire(shot('m', 'miss', -200, 0));
    run(700);
    expect(knocked).toEqual([]);
    expect(view.impacts).toHaveLength(1);
    expect(view.impacts[0].at).toEqual({ x: expect.closeTo(-1.2505, 9), y: expect.closeTo(1.6, 9), z: -7.08 });
    expect(view.impacts[0].plan.style).toBe('wide');
    expect([...view.targets.values()].every((t) => t.angle === 0)).toBe(true);
  });

  it('reports a non-perfect knock-down as such, and a second shot at a felled target fells nothing', () => {
    const { knocked, run, fire, view } = setup('cannon');
    fire(shot('a', 'late', 80, 0));
    fire(shot('b', 'far', 120, 12));
    run(700);
    expect(knocked).toEqual([false]);
    expect(view.impacts.map((i) => i.plan.style)).toEqual(['hit', 'hit']);
  });

  it('fires each shot once, and none of those it was built with', () => {
    const { view, run, fire } = setup('cannon', [shot('old', 'perfect', 0, 0)]);
    run(50);
    expect(view.projectiles).toHaveLength(0);
    fire(shot('new', 'early', -40, 1));
    run(50);
    expect(view.projectiles).toHaveLength(1);
  });

  it('aims a paintball shot at the standing target nearest the lead point', () => {
    const { view, knocked, run, fire } = setup('paintball');
    // Lead point: -2.05 × 0.43 = -0.8815; target 0 stands there at the first beat.
    fire(shot('a', 'perfect', 0, 0));
    run(10);
    run(420);
    expect(knocked).toEqual([]);
    run(10);
    expect(knocked).toEqual([true]);
    expect(view.impacts[0].at.x).toBeCloseTo(0, 6);
    // Target 0 is down; the next shot on beat 1 goes for target 11, which is now at the lead point.
    run(560);
    fire(shot('b', 'perfect', 0, 1));
    run(10);
    run(430);
    expect(knocked).toEqual([true, true]);
    run(10);
    expect(view.targets.get(11)!.angle).toBeLessThan(0);
  });

  it('stands a felled target up again once it wraps round to the left end', () => {
    const { view, run, fire, at } = setup('cannon');
    fire(shot('a', 'perfect', 0, 0));
    run(700);
    expect(view.targets.get(0)!.angle).toBeLessThan(0);
    // Target 0 reaches the right end 6.62 beats after the first one.
    at(6.5);
    run(10);
    expect(view.targets.get(0)!.angle).toBeLessThan(0);
    at(6.7);
    run(10);
    expect(view.targets.get(0)!.x).toBeLessThan(-12);
    expect(view.targets.get(0)!.angle).toBe(0);
  });

  it('freezes while paused and carries on from where it stopped', () => {
    const { view, session, knocked, run, fire } = setup('cannon');
    fire(shot('a', 'perfect', 0, 0));
    run(300);
    const renders = view.renders;
    const position = view.projectiles[0].position;
    const clock = session.now;
    run(5000, true);
    expect(view.renders).toBe(renders);
    expect(view.projectiles[0].position).toBe(position);
    expect(session.now).toBe(clock);
    run(310);
    expect(knocked).toEqual([]);
    run(20);
    expect(knocked).toEqual([true]);
  });

  it('removes the muzzle flash after 90 ms and an impact when it is done', () => {
    const { view, run, fire } = setup('paintball');
    fire(shot('m', 'miss', 220, 0));
    run(10);
    run(80);
    expect(view.flashes[0].removed).toBe(false);
    run(10);
    expect(view.flashes[0].removed).toBe(true);
    run(350);
    expect(view.impacts[0].removed).toBe(false);
    expect(view.impacts[0].states).toHaveLength(view.impacts[0].plan.particles.length);
    run(420);
    expect(view.impacts[0].removed).toBe(true);
  });

  it('spins and shrinks a shot as it flies', () => {
    const { view, run, fire } = setup('cannon');
    fire(shot('a', 'early', -30, 0));
    run(50);
    expect(view.projectiles[0].spin).toBeCloseTo(0.18 * 5, 9);
    expect(view.projectiles[0].scale).toBeLessThan(1);
  });

  it('releases its view when disposed', () => {
    const { view, session } = setup();
    session.dispose();
    expect(view.disposed).toBe(true);
  });
});
