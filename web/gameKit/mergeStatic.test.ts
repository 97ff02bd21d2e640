import { describe, expect, it } from 'vitest';
import { BoxGeometry, Object3D, SphereGeometry } from 'three';
import { mergeStatic } from './mergeStatic';

const placed = (x: number, z: number, scaleY = 1) => {
  const o = new Object3D();
  o.position.set(x, 0, z);
  o.scale.set(1, scaleY, 1);
  return o;
};

describe('mergeStatic', () => {
  it('bakes each piece at its placement into one geometry', () => {
    const box = new BoxGeometry(1, 1, 1);
    const merged = mergeStatic([
      { geometry: box, placement: placed(-5, 0) },
      { geometry: box, placement: placed(5, 2, 4) },
    ]);
    const perBox = box.getAttribute('position').count;
    expect(merged.getAttribute('position').count).toBe(2 * perBox);
    expect(merged.getIndex()!.count).toBe(2 * box.getIndex()!.count);
    merged.computeBoundingBox();
    expect(merged.boundingBox!.min.toArray()).toEqual([-5.5, -2, -0.5]);
    expect(merged.boundingBox!.max.toArray()).toEqual([5.5, 2, 2.5]);
    // the shared source geometry is not moved
    box.computeBoundingBox();
    expect(box.boundingBox!.max.toArray()).toEqual([0.5, 0.5, 0.5]);
  });

  it.each([
    ['no pieces', []],
    ['pieces with different attributes', [
      { geometry: new BoxGeometry(), placement: new Object3D() },
      { geometry: new SphereGeometry().toNonIndexed(), placement: new Object3D() },
    ]],
  ])('refuses %s', (_name, pieces) => {
    expect(() => mergeStatic(pieces)).toThrow('could not be merged');
  });
});
