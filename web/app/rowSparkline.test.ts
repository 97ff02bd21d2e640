import { sparklinePoints } from './rowSparkline';

describe('sparklinePoints', () => {
  it.each([
    [[], []],
    [[50], []],
    [[0, 100], [{ x: 2, y: 32 }, { x: 118, y: 4 }]],
    [[5, 5, 5], [{ x: 2, y: 32 }, { x: 60, y: 32 }, { x: 118, y: 32 }]],
    [[10, 40, 20], [{ x: 2, y: 32 }, { x: 60, y: 4 }, { x: 118, y: 22.7 }]],
  ])('%j', (values, points) => {
    expect(sparklinePoints(values)).toEqual(points);
  });
});
