import { cardSparklinePoints } from '../sparkline';

export interface CardSparklineProps {
  values: number[];
  width?: number;
  height?: number;
}

export function CardSparkline({ values, width = 640, height = 160 }: CardSparklineProps) {
  const points = cardSparklinePoints(values, width, height);
  if (points.length === 0) return null;
  const last = points[points.length - 1];
  return (
    <svg className="rs-card-sparkline" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      <polyline
        points={points.map((p) => `${p.x},${p.y}`).join(' ')}
        fill="none"
        stroke="#ffd66b"
        strokeWidth={6}
        strokeLinejoin="round"
        strokeLinecap="round"
      />
      <circle cx={last.x} cy={last.y} r={11} fill="#ffd66b" />
    </svg>
  );
}
