// A recording stand-in for the three.js range, for tests of the range's logic.
import type { ImpactPlan, ParticleState } from '../impactModel';
import type { Vec3 } from '../rangeModel';
import type { RangeView, RangeViewFactory } from '../rangeView';
import type { ShootingScene } from '../shootingVariant';

export interface FakeProjectile {
  start: Vec3;
  position: Vec3;
  scale: number;
  spin: number;
  removed: boolean;
}

export interface FakeImpact {
  plan: ImpactPlan;
  at: Vec3;
  states: readonly ParticleState[];
  removed: boolean;
}

export class FakeRangeView implements RangeView {
  targets = new Map<number, { x: number; angle: number }>();
  projectiles: FakeProjectile[] = [];
  flashes: { at: Vec3; removed: boolean }[] = [];
  impacts: FakeImpact[] = [];
  renders = 0;
  resizes = 0;
  disposed = false;

  constructor(readonly scene: ShootingScene = 'cannon', readonly host?: HTMLElement) {}

  placeTarget(id: number, x: number, angle: number): void {
    this.targets.set(id, { x, angle });
  }

  addProjectile(at: Vec3) {
    const projectile: FakeProjectile = { start: at, position: at, scale: 1, spin: 0, removed: false };
    this.projectiles.push(projectile);
    return {
      place: (position: Vec3, scale: number, spin: number) => Object.assign(projectile, { position, scale, spin }),
      remove: () => {
        projectile.removed = true;
      },
    };
  }

  addMuzzleFlash(at: Vec3) {
    const flash = { at, removed: false };
    this.flashes.push(flash);
    return { remove: () => { flash.removed = true; } };
  }

  addImpact(plan: ImpactPlan, at: Vec3) {
    const impact: FakeImpact = { plan, at, states: [], removed: false };
    this.impacts.push(impact);
    return {
      update: (states: readonly ParticleState[]) => { impact.states = states; },
      remove: () => { impact.removed = true; },
    };
  }

  render(): void {
    this.renders += 1;
  }

  resize(): void {
    this.resizes += 1;
  }

  dispose(): void {
    this.disposed = true;
  }
}

/** A factory that keeps every view it builds. */
export function recordingFactory(): RangeViewFactory & { views: FakeRangeView[] } {
  const views: FakeRangeView[] = [];
  const build = (host: HTMLElement, scene: ShootingScene) => {
    const view = new FakeRangeView(scene, host);
    views.push(view);
    return view;
  };
  return Object.assign(build, { views });
}
