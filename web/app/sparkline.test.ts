import { cardSparklinePoints, rowSparklinePoints } from './sparkline';

describe('rowSparklinePoints', () => {
  it.each([
    [[], []],
    [[50], []],
    [[0, 100], [{ x: 2, y: 32 }, { x: 118, y: 4 }]],
    [[5, 5, 5], [{ x: 2, y: 32 }, { x: 60, y: 32 }, { x: 118, y: 32 }]],
    [[10, 40, 20], [{ x: 2, y: 32 }, { x: 60, y: 4 }, { x: 118, y: 22.7 }]],
  ])('%j', (values, points) => {
    expect(rowSparklinePoints(values)).toEqual(points);
  });
});

describe('cardSparklinePoints', () => {
  it('draws nothing for fewer than two values', () => {
    expect(cardSparklinePoints([], 640, 160)).toEqual([]);
    expect(cardSparklinePoints([3], 640, 160)).toEqual([]);
  });
  it('spans the width less 10 on each side and the height less 14 with one decimal', () => {
    expect(cardSparklinePoints([10, 40, 20], 640, 160)).toEqual([
      { x: '10.0', y: '146.0' },
      { x: '320.0', y: '14.0' },
      { x: '630.0', y: '102.0' },
    ]);
  });
  it('lays equal values on the bottom line', () => {
    expect(cardSparklinePoints([5, 5], 100, 50).map((p) => p.y)).toEqual(['36.0', '36.0']);
  });
});
