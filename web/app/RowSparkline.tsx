import { rowSpark, rowSparklinePoints } from './sparkline';

const { width: sparkWidth, height: sparkHeight } = rowSpark;

export interface RowSparklineProps {
  values: number[];
}

const gold = '#ffd66b';

export function RowSparkline({ values }: RowSparklineProps) {
  const points = rowSparklinePoints(values);
  const last = points[points.length - 1];
  return (
    <svg className="rr-spark" width={sparkWidth} height={sparkHeight} viewBox={`0 0 ${sparkWidth} ${sparkHeight}`} aria-hidden="true">
      {last && (
        <>
          <polyline
            points={points.map((p) => `${p.x},${p.y}`).join(' ')}
            fill="none"
            stroke={gold}
            strokeWidth={2.5}
            strokeLinejoin="round"
            strokeLinecap="round"
          />
          <circle cx={last.x} cy={last.y} r={3.5} fill={gold} />
        </>
      )}
    </svg>
  );
}
