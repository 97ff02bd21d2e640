// The stage's clock and frame: launches each new shot event once, steps the
// physics, moves the balls, applies the rest and removal rules, advances the
// nets and renders. Stage time stands still while paused.
import type { Group, Mesh, MeshBasicMaterial } from 'three';
import { RenderQuality } from '../gameKit/renderQuality';
import { launchShot, type LiveShot } from './shotFlight';
import { soccerRestFade } from './shotModel';
import { setGroupOpacity, type SportScene } from './sportScene';
import type { ShotEvent, Sport } from './sportsRound';

export interface StageCallbacks {
  onBasketballScore?: () => void;
  onSoccerCenterScore?: () => void;
}

export const PHYSICS_STEP = 1 / 60;
export const MAX_SUB_STEPS = 3;
export const MAX_STEP_SECONDS = 0.033;
export const READY_BALL_RETURN_MS = 700;

const rules = {
  basketball: { restY: 0.38, restSpeed: 0.55, restMs: 1500, maxAgeMs: 12000, keep: 8 },
  soccer: { restY: 0.245, restSpeed: 0.24, restMs: 5650, maxAgeMs: 20000, keep: 18 },
} as const;

export class SportsStageRunner {
  stageTime: number;
  readonly shots: LiveShot[] = [];
  private readonly seen = new Set<string>();
  private lastFrame: number;
  private readyTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly quality: RenderQuality;

  constructor(
    private readonly built: SportScene,
    private readonly sport: Sport,
    private readonly callbacks: () => StageCallbacks,
    startTime: number,
  ) {
    this.stageTime = startTime;
    this.lastFrame = startTime;
    this.quality = new RenderQuality(built.renderer, `sports-${sport}`);
  }

  /** Launches every event not seen before, at the current stage time. */
  receive(events: readonly ShotEvent[]): void {
    for (const event of events) {
      if (this.seen.has(event.id)) continue;
      this.seen.add(event.id);
      const { scene, world, netRefs } = this.built;
      this.shots.push(launchShot(
        scene, world, this.sport, event, netRefs,
        () => this.callbacks().onBasketballScore?.(),
        () => this.callbacks().onSoccerCenterScore?.(),
        this.stageTime,
      ));
      const ready = this.built.readyBall;
      if (ready) {
        ready.visible = false;
        if (this.readyTimer !== null) clearTimeout(this.readyTimer);
        this.readyTimer = setTimeout(() => {
          this.readyTimer = null;
          ready.visible = true;
        }, READY_BALL_RETURN_MS);
      }
    }
  }

  frame(realNow: number, paused: boolean): void {
    const elapsed = Math.max(0, realNow - this.lastFrame);
    this.lastFrame = realNow;
    if (paused) return;
    this.quality.frame(elapsed);
    this.stageTime += elapsed;
    const now = this.stageTime;
    this.built.world.step(PHYSICS_STEP, Math.min(elapsed / 1000, MAX_STEP_SECONDS), MAX_SUB_STEPS);
    const rule = rules[this.sport];
    for (const shot of [...this.shots]) {
      shot.update(now);
      const { body, group } = shot;
      group.position.set(body.position.x, body.position.y, body.position.z);
      (group.userData.ballMesh as Group).quaternion.set(body.quaternion.x, body.quaternion.y, body.quaternion.z, body.quaternion.w);
      placeShadow(group);
      const y = body.position.y;
      const speed = body.velocity.length();
      if (y <= rule.restY && speed < rule.restSpeed) {
        shot.restedAt ??= now;
        body.sleep();
      } else {
        shot.restedAt = undefined;
      }
      const rested = shot.restedAt === undefined ? 0 : now - shot.restedAt;
      if (this.sport === 'soccer' && shot.restedAt !== undefined) {
        const fade = soccerRestFade(rested);
        if (fade < 1) setGroupOpacity(group, fade);
      }
      const restedOut = shot.restedAt !== undefined && (this.sport === 'soccer' ? rested >= rule.restMs : rested > rule.restMs);
      if (restedOut || now - shot.created > rule.maxAgeMs || y < -2) this.remove(shot);
    }
    this.trim();
    for (const net of Object.values(this.built.netRefs)) net?.deform(now, net.shake);
    this.redraw();
  }

  /** Draws the scene as it stands; a resize clears the canvas even while paused. */
  redraw(): void {
    this.built.renderer.render(this.built.scene, this.built.camera);
  }

  private trim(): void {
    const rule = rules[this.sport];
    while (this.shots.length > rule.keep) {
      const victim = this.sport === 'basketball'
        ? this.shots[0]
        : this.shots.find((s) => s.body.position.y <= 0.24 && s.body.velocity.length() < 0.35);
      if (!victim) return;
      this.remove(victim);
    }
  }

  private remove(shot: LiveShot): void {
    const index = this.shots.indexOf(shot);
    if (index >= 0) this.shots.splice(index, 1);
    this.built.scene.remove(shot.group);
    this.built.world.removeBody(shot.body);
    shot.dispose();
  }

  dispose(): void {
    if (this.readyTimer !== null) clearTimeout(this.readyTimer);
    this.readyTimer = null;
    for (const shot of [...this.shots]) this.remove(shot);
    this.seen.clear();
  }
}

/** The blob shadow stays on the ground under the ball, wider and fainter with height. */
function placeShadow(group: Group): void {
  const shadow = group.userData.shadowMesh as Mesh | undefined;
  if (!shadow) return;
  const h = Math.max(0, group.position.y);
  shadow.position.y = -h + 0.025;
  const k = 1 + 0.16 * Math.min(h, 4);
  shadow.scale.set(k, 0.38 * k, 1);
  (shadow.material as MeshBasicMaterial).opacity = 0.2 / (1 + 0.38 * h);
}
