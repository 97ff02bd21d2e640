// What the range's logic asks of whatever draws it. The three.js range is the
// production drawing; tests use a recording fake.
import type { ImpactPlan, ParticleState } from './impactModel';
import type { Vec3 } from './rangeModel';
import type { ShootingScene } from './shootingVariant';

export interface ProjectileView {
  /** Moves the projectile; `spin` is its total turn about its width axis. */
  place(position: Vec3, scale: number, spin: number): void;
  remove(): void;
}

export interface ImpactView {
  /** One state per particle of the plan, in plan order, relative to the landing point. */
  update(states: readonly ParticleState[]): void;
  remove(): void;
}

export interface RemovableView {
  remove(): void;
}

export interface RangeView {
  /** Moves a target along the conveyor and tips it about its hinge (0 is upright). */
  placeTarget(id: number, x: number, angle: number): void;
  addProjectile(at: Vec3): ProjectileView;
  addMuzzleFlash(at: Vec3): RemovableView;
  addImpact(plan: ImpactPlan, at: Vec3): ImpactView;
  render(): void;
  /** Follows the size of the element the range is drawn in. */
  resize(): void;
  dispose(): void;
}

/** Builds the drawing of one range inside `host`; throws when the page cannot draw it. */
export type RangeViewFactory = (host: HTMLElement, scene: ShootingScene) => RangeView;
