// Static pieces that share a material cost one draw call each in software GL;
// baking them into one geometry makes them a single draw.
import type { BufferGeometry, Object3D } from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

export interface StaticPiece {
  geometry: BufferGeometry;
  /** where the piece sits; its position, rotation and scale are baked in */
  placement: Object3D;
}

/** One geometry holding every piece at its placement; the pieces' own geometries are left untouched. */
export function mergeStatic(pieces: readonly StaticPiece[]): BufferGeometry {
  const copies = pieces.map(({ geometry, placement }) => {
    placement.updateMatrix();
    return geometry.clone().applyMatrix4(placement.matrix);
  });
  const merged = copies.length > 0 ? mergeGeometries(copies) : null;
  for (const copy of copies) copy.dispose();
  if (!merged) throw new Error('static pieces could not be merged');
  return merged;
}
