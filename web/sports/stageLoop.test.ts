import type { MeshBasicMaterial, Mesh } from 'three';
import { createSportScene } from './sportScene';
import { SportsStageRunner, type StageCallbacks } from './stageLoop';
import type { ShotEvent, Sport } from './sportsRound';
import { fakeRenderer } from './testing/fakeRenderer';
import { stubCanvasContexts } from './testing/recordingContext';
import { hoopRim } from './shotModel';

const FRAME = 1000 / 60;
let nextId = 0;

function shot(error: number, kind: ShotEvent['kind'], windows: Partial<ShotEvent> = {}): ShotEvent {
  nextId += 1;
  return { id: `shot-${nextId}`, kind, error, absError: Math.abs(error), perfectWindow: 80, correctWindow: 150, intervalMs: 60000 / 54, ...windows };
}

function stage(sport: Sport, callbacks: StageCallbacks = {}) {
  const container = document.createElement('div');
  const renderer = fakeRenderer();
  const built = createSportScene(container, sport, () => renderer);
  let now = 1000;
  const runner = new SportsStageRunner(built, sport, () => callbacks, now);
  const run = (ms: number, paused = false) => {
    const end = now + ms;
    while (now < end - 1e-9) {
      now = Math.min(end, now + FRAME);
      runner.frame(now, paused);
    }
  };
  return { built, runner, run, renderer };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  stubCanvasContexts();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('basketball stage', () => {
  it('launches each event once however often the list comes', () => {
    const { runner } = stage('basketball');
    const events = [shot(0, 'perfect')];
    runner.receive(events);
    runner.receive(events);
    runner.receive([...events]);
    expect(runner.shots).toHaveLength(1);
  });

  it.each([
    ['perfect swish', 0, 'perfect', 1220, 1],
    ['perfect rim make', 70, 'perfect', 1470, 1],
    ['early make', -100, 'far', 1470, 0],
  ] as const)('%s reports the score only when the ball drops in', (_name, error, kind, dropMs, calls) => {
    const onBasketballScore = vi.fn();
    const { runner, run, built } = stage('basketball', { onBasketballScore });
    runner.receive([shot(error, kind, { correctWindow: 150, perfectWindow: 80 })]);
    run(dropMs - 40);
    expect(onBasketballScore).not.toHaveBeenCalled();
    const held = runner.shots[0].body.position.clone();
    run(60);
    expect(onBasketballScore).toHaveBeenCalledTimes(calls);
    expect(held.z).toBeCloseTo(hoopRim.z, 0);
    expect(built.netRefs.basketball!.shake).toBeGreaterThan(0);
  });

  it('freezes a made ball while paused and continues its arc afterwards', () => {
    const { runner, run, renderer } = stage('basketball');
    runner.receive([shot(0, 'perfect')]);
    run(500);
    const at = runner.shots[0].body.position.clone();
    const renders = renderer.renders;
    const stageTime = runner.stageTime;
    run(3000, true);
    expect(runner.shots[0].body.position.toArray()).toEqual(at.toArray());
    expect(renderer.renders).toBe(renders);
    expect(runner.stageTime).toBe(stageTime);
    run(FRAME);
    expect(runner.shots[0].body.position.distanceTo(at)).toBeLessThan(0.2);
  });

  it('sends a late miss wide right of the ring', () => {
    const { runner, run } = stage('basketball');
    runner.receive([shot(200, 'miss')]);
    let xAtRim: number | null = null;
    for (let i = 0; i < 120 && xAtRim === null; i += 1) {
      run(FRAME);
      const p = runner.shots[0].body.position;
      if (p.z <= hoopRim.z) xAtRim = p.x;
    }
    expect(xAtRim).toBeGreaterThan(hoopRim.radius + 0.5);
  });

  it('removes the oldest basketball when a ninth is launched, even in flight', () => {
    const { runner, run } = stage('basketball');
    const events = Array.from({ length: 9 }, () => shot(0, 'perfect'));
    runner.receive(events.slice(0, 8));
    run(FRAME);
    const oldest = runner.shots[0];
    runner.receive(events);
    expect(runner.shots).toHaveLength(9);
    run(FRAME);
    expect(runner.shots).toHaveLength(8);
    expect(runner.shots).not.toContain(oldest);
  });

  it('places the blob shadow on the ground under the ball', () => {
    const { runner, run } = stage('basketball');
    runner.receive([shot(0, 'perfect')]);
    run(FRAME);
    const group = runner.shots[0].group;
    const shadow = group.userData.shadowMesh as Mesh;
    const h = group.position.y;
    expect(group.position.y + shadow.position.y).toBeCloseTo(0.025, 6);
    expect(shadow.scale.x).toBeCloseTo(1 + 0.16 * Math.min(h, 4), 6);
    expect((shadow.material as MeshBasicMaterial).opacity).toBeCloseTo(0.2 / (1 + 0.38 * h), 6);
  });

  it('takes a resting basketball away after 1.5 s', () => {
    const { runner, run } = stage('basketball');
    runner.receive([shot(0, 'perfect')]);
    run(12000);
    expect(runner.shots).toHaveLength(0);
  });
});

describe('football stage', () => {
  it.each([
    ['dead centre', 0, 'perfect', true, 1],
    ['edge of the window', 150, 'far', true, 0],
    ['perfect but off centre', 40, 'perfect', true, 0],
    ['wide of the post', 300, 'miss', false, 0],
  ] as const)('%s: caught %s', (_name, error, kind, caught, centreCalls) => {
    const onSoccerCenterScore = vi.fn();
    const { runner, run, built } = stage('soccer', { onSoccerCenterScore });
    runner.receive([shot(error, kind)]);
    run(1100);
    expect(built.netRefs.soccer!.shake > 0).toBe(caught);
    expect(onSoccerCenterScore).toHaveBeenCalledTimes(centreCalls);
  });

  it('hides the ready ball for 700 ms after each launch', () => {
    const { runner, built } = stage('soccer');
    runner.receive([shot(0, 'perfect')]);
    expect(built.readyBall!.visible).toBe(false);
    vi.advanceTimersByTime(500);
    runner.receive([shot(0, 'perfect')]);
    vi.advanceTimersByTime(500);
    expect(built.readyBall!.visible).toBe(false);
    vi.advanceTimersByTime(200);
    expect(built.readyBall!.visible).toBe(true);
  });

  it('fades a resting football after 5 s and takes it away by 5.65 s', () => {
    const { runner, run } = stage('soccer');
    runner.receive([shot(0, 'perfect')]);
    let restedAt: number | undefined;
    for (let i = 0; i < 900 && restedAt === undefined; i += 1) {
      run(FRAME);
      restedAt = runner.shots[0]?.restedAt;
    }
    expect(restedAt).toBeDefined();
    const ball = runner.shots[0];
    run(restedAt! + 5300 - runner.stageTime);
    expect(runner.shots).toContain(ball);
    expect(ball.group.userData.fade).toBeDefined();
    run(400);
    expect(runner.shots).not.toContain(ball);
  });

  it('keeps a nineteenth football while none lies still', () => {
    const { runner, run } = stage('soccer');
    runner.receive(Array.from({ length: 19 }, () => shot(0, 'perfect')));
    run(FRAME);
    expect(runner.shots).toHaveLength(19);
  });

  it('forgets every shot on dispose', () => {
    const { runner, built } = stage('soccer');
    const bodies = built.world.bodies.length;
    const events = [shot(0, 'perfect')];
    runner.receive(events);
    runner.dispose();
    expect(built.world.bodies).toHaveLength(bodies);
    runner.receive(events);
    expect(runner.shots).toHaveLength(1);
  });

  it('frees the ground shadow of a removed shot and leaves the shared ball parts alone', () => {
    const { runner, built } = stage('soccer');
    runner.receive([shot(0, 'perfect')]);
    const [live] = runner.shots;
    const shadow = live.group.userData.shadowMesh as Mesh;
    const freed = vi.fn();
    shadow.geometry.addEventListener('dispose', freed);
    (shadow.material as MeshBasicMaterial).addEventListener('dispose', freed);
    runner.dispose();
    expect(freed).toHaveBeenCalledTimes(2);
    const another = stage('soccer');
    another.runner.receive([shot(0, 'perfect')]);
    expect(another.runner.shots[0].group.children.length).toBeGreaterThan(0);
    expect(built.scene.children).not.toContain(live.group);
  });
});

describe('either stage', () => {
  it.each(['basketball', 'soccer'] as const)('%s leaves no listener on the bodies of its removed shots', (sport) => {
    // the physics library holds on to the last body that collided
    const { runner } = stage(sport);
    runner.receive([shot(0, 'perfect'), shot(400, 'far')]);
    const bodies = runner.shots.map((s) => s.body);
    // a hard knock speeds a ball's spin while its listener is on
    const knock = () => bodies.map((body) => {
      const before = body.angularVelocity.length();
      body.dispatchEvent({ type: 'collide', contact: { getImpactVelocityAlongNormal: () => 10 } });
      return body.angularVelocity.length() > before;
    });
    expect(knock()).toEqual([true, true]);
    runner.dispose();
    expect(knock()).toEqual([false, false]);
  });
});

describe('score burst', () => {
  it('frees its rings and sparks once the burst is over', () => {
    const { runner, run, built } = stage('basketball');
    runner.receive([shot(0, 'perfect')]);
    run(1300);
    const burst = built.scene.children.find((child) => child.children.some((part) => part.type === 'Points'));
    expect(burst).toBeDefined();
    const freed = vi.fn();
    burst!.traverse((part) => {
      const mesh = part as Mesh;
      if (mesh.geometry) {
        mesh.geometry.addEventListener('dispose', freed);
        (mesh.material as MeshBasicMaterial).addEventListener('dispose', freed);
      }
    });
    run(1000);
    expect(built.scene.children).not.toContain(burst);
    expect(freed).toHaveBeenCalledTimes(6);
  });
});
