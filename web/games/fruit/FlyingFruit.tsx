// One fruit of a wave, drawn from the whole or the cut fruit sheet.
import wholeSheet from '../../assets/pictures/fruit-atlas-v2-20.svg';
import slicedSheet from '../../assets/pictures/fruit-sliced-atlas-v2-20.svg';
import { FRUIT_SHEET_COLUMNS, FRUIT_SHEET_ROWS, fruitSpriteCell, type FruitFrame } from './fruitWave';
import './FlyingFruit.css';

const LAYER_Z = [9, 8, 7];

/** CSS background position of a sheet cell, in percent. */
export function spritePosition(column: number, row: number): string {
  const x = (column / (FRUIT_SHEET_COLUMNS - 1)) * 100;
  const y = (row / (FRUIT_SHEET_ROWS - 1)) * 100;
  return `${x}% ${y}%`;
}

export function FlyingFruit({ fruit }: { fruit: FruitFrame }) {
  const { column, row } = fruitSpriteCell(fruit.kind);
  return (
    <div
      className={`flying-fruit layer-${Math.min(fruit.layer, 2)}`}
      data-kind={fruit.kind}
      style={{
        left: `${fruit.x}%`,
        top: `${fruit.y}%`,
        zIndex: LAYER_Z[Math.min(fruit.layer, 2)],
        transform: `translate(-50%, -50%) rotate(${fruit.rotation}deg) scale(${fruit.scale})`,
      }}
    >
      <span
        className={`flying-fruit-sprite${fruit.sliced ? ' sliced' : ''}`}
        style={{
          backgroundImage: `url("${fruit.sliced ? slicedSheet : wholeSheet}")`,
          backgroundPosition: spritePosition(column, row),
        }}
      />
    </div>
  );
}
