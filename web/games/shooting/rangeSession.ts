// The life of one shooting range: its own clock, the conveyor, the shots in
// flight, knock-downs and impacts. It decides everything; its view only draws.
import type { HitGrade } from '../../engine';
import { impactProgress, planImpact, particleState, type ImpactPlan } from './impactModel';
import {
  TARGET_COUNT, chooseAim, conveyorX, fallAngle, flightBeats, flightPose, hasWrapped, rangeLayouts, shotEnd,
  type Vec3,
} from './rangeModel';
import type { ImpactView, ProjectileView, RangeView, RemovableView } from './rangeView';
import type { ShotEvent } from './shotEvents';
import { shotFlightMs, type ShootingScene } from './shootingVariant';

/** What the stage's props tell the range each frame. */
export interface RangeInput {
  events: readonly ShotEvent[];
  progress: number;
  perfectWindow: number;
}

interface RangeTarget {
  id: number;
  x: number;
  previousX: number;
  knockedAt: number | null;
}

interface FlyingShot {
  view: ProjectileView;
  created: number;
  duration: number;
  start: Vec3;
  end: Vec3;
  kind: HitGrade;
  target: number | null;
  spin: number;
}

interface Impact {
  view: ImpactView;
  plan: ImpactPlan;
  created: number;
}

const MUZZLE_FLASH_MS = 90;
const SPIN_PER_FRAME = 0.18;

export interface RangeSessionOptions {
  scene: ShootingScene;
  intervalMs: number;
  view: RangeView;
  /** Page-clock ms when the range is built; its own clock starts here. */
  now: number;
  /** Shots already drawn by an earlier range; they are not fired again. */
  input: RangeInput;
  onTargetKnockedDown: (perfect: boolean) => void;
  random?: () => number;
}

export class RangeSession {
  private clock: number;
  private lastFrame: number;
  private readonly f: number;
  private readonly targets: RangeTarget[];
  private shots: FlyingShot[] = [];
  private impacts: Impact[] = [];
  private flashes: { view: RemovableView; created: number }[] = [];
  private readonly seen = new Set<string>();

  constructor(private readonly options: RangeSessionOptions) {
    this.clock = options.now;
    this.lastFrame = options.now;
    this.f = flightBeats(options.scene, options.intervalMs);
    this.targets = Array.from({ length: TARGET_COUNT }, (_, id) => {
      const x = conveyorX(id, 0, this.f);
      return { id, x, previousX: x, knockedAt: null };
    });
    for (const event of options.input.events) this.seen.add(event.id);
    for (const target of this.targets) options.view.placeTarget(target.id, target.x, 0);
  }

  /** The range's own clock: page time less the time spent paused. */
  get now(): number {
    return this.clock;
  }

  /** One animation frame at page time `pageNow`; while paused nothing moves and nothing is drawn. */
  frame(pageNow: number, input: RangeInput, paused: boolean): void {
    const interval = Math.max(0, pageNow - this.lastFrame);
    this.lastFrame = pageNow;
    if (paused) return;
    this.clock += interval;
    this.moveTargets(input.progress);
    for (const event of input.events) {
      if (this.seen.has(event.id)) continue;
      this.seen.add(event.id);
      this.fire(event, input.perfectWindow);
    }
    this.tipTargets();
    this.moveShots();
    this.updateImpacts();
    this.options.view.render();
  }

  /** Follows a new size of the page. */
  resize(): void {
    this.options.view.resize();
  }

  dispose(): void {
    this.seen.clear();
    this.shots = [];
    this.impacts = [];
    this.flashes = [];
    this.options.view.dispose();
  }

  private moveTargets(progress: number): void {
    for (const target of this.targets) {
      target.previousX = target.x;
      target.x = conveyorX(target.id, progress, this.f);
      // Back at the left end after running off the right: it stands again.
      if (hasWrapped(target.previousX, target.x)) target.knockedAt = null;
    }
  }

  private fire(event: ShotEvent, perfectWindow: number): void {
    const { scene, view } = this.options;
    const standing = this.targets.map((t) => ({ id: t.id, x: t.x, standing: t.knockedAt === null }));
    const aim = chooseAim(scene, event, standing, this.f);
    const end = shotEnd(scene, aim === null ? null : this.targets[aim], event, perfectWindow, this.f);
    const start = rangeLayouts[scene].muzzle;
    this.shots.push({
      view: view.addProjectile(start),
      created: this.clock,
      duration: shotFlightMs[scene],
      start,
      end,
      kind: event.kind,
      target: aim,
      spin: 0,
    });
    this.flashes.push({ view: view.addMuzzleFlash(start), created: this.clock });
  }

  private tipTargets(): void {
    for (const target of this.targets) {
      const angle = target.knockedAt === null ? 0 : fallAngle(this.options.scene, this.clock - target.knockedAt);
      this.options.view.placeTarget(target.id, target.x, angle);
    }
  }

  private moveShots(): void {
    const { scene, view, onTargetKnockedDown, random } = this.options;
    this.flashes = this.flashes.filter((flash) => {
      if (this.clock - flash.created < MUZZLE_FLASH_MS) return true;
      flash.view.remove();
      return false;
    });
    this.shots = this.shots.filter((shot) => {
      const r = Math.min(1, Math.max(0, (this.clock - shot.created) / shot.duration));
      shot.spin += SPIN_PER_FRAME;
      const pose = flightPose(shot.start, shot.end, r);
      shot.view.place(pose.position, pose.scale, shot.spin);
      if (r < 1) return true;
      const target = shot.target === null ? null : this.targets[shot.target];
      if (target && target.knockedAt === null) {
        target.knockedAt = this.clock;
        onTargetKnockedDown(shot.kind === 'perfect');
      }
      const plan = planImpact(scene, shot.target !== null, shot.kind === 'perfect', random);
      this.impacts.push({ view: view.addImpact(plan, shot.end), plan, created: this.clock });
      shot.view.remove();
      return false;
    });
  }

  private updateImpacts(): void {
    this.impacts = this.impacts.filter((impact) => {
      const t = impactProgress(this.clock, impact.created, impact.plan.duration);
      impact.view.update(impact.plan.particles.map((p) => particleState(p, t)));
      if (t < 1) return true;
      impact.view.remove();
      return false;
    });
  }
}
