import { sparklinePoints } from './sparklinePoints';

describe('sparklinePoints', () => {
  it('draws nothing for fewer than two values', () => {
    expect(sparklinePoints([], 640, 160)).toEqual([]);
    expect(sparklinePoints([3], 640, 160)).toEqual([]);
  });
  it('spans the width less 10 on each side and the height less 14 with one decimal', () => {
    expect(sparklinePoints([10, 40, 20], 640, 160)).toEqual([
      { x: '10.0', y: '146.0' },
      { x: '320.0', y: '14.0' },
      { x: '630.0', y: '102.0' },
    ]);
  });
  it('lays equal values on the bottom line', () => {
    expect(sparklinePoints([5, 5], 100, 50).map((p) => p.y)).toEqual(['36.0', '36.0']);
  });
});
