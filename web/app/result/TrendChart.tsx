import { useId } from 'react';
import {
  CHART_HEIGHT, CHART_WIDTH, bestIndex, bubbleBox, defaultAxisLabel, labelledIndexes, pointX, pointY, trendAxis,
  trendPaths, valueWithUnit, type TrendPoint,
} from './trendGeometry';
import './TrendChart.css';

export interface TrendChartProps {
  /** Oldest first. */
  points: TrendPoint[];
  unit: string;
  higherBetter: boolean;
  labelOf?: (index: number, isLast: boolean) => string;
  emptyText?: string;
}

const DEFAULT_EMPTY = '这是这个游戏的第一次记录，再练一次就能看到趋势';
const GOLD = '#ffd66b';
const MUTED = '#8fa9cf';

export function TrendChart({ points, unit, higherBetter, labelOf, emptyText = DEFAULT_EMPTY }: TrendChartProps) {
  const gradientId = useId();
  if (points.length < 2) {
    return (
      <div className="rs-trend-empty">
        <strong>{valueWithUnit(points[0]?.value, unit)}</strong>
        <span>{emptyText}</span>
      </div>
    );
  }
  const values = points.map((p) => p.value);
  const axis = trendAxis(values);
  const n = points.length;
  const xy = values.map((v, i) => ({ x: pointX(i, n), y: pointY(v, axis) }));
  const { line, area } = trendPaths(xy);
  const best = bestIndex(values, higherBetter);
  const last = xy[n - 1];
  const bubble = bubbleBox(last.x, last.y);
  const now = new Date();
  const grid = [axis.hi, axis.hi - axis.step, axis.hi - 2 * axis.step, axis.lo];
  const anchors = ['start', 'middle', 'end'] as const;

  return (
    <svg className="rs-trend-chart" viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT}`} role="img" aria-label="同一游戏历史趋势">
      <defs>
        <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={GOLD} stopOpacity={0.28} />
          <stop offset="1" stopColor={GOLD} stopOpacity={0} />
        </linearGradient>
      </defs>
      {grid.map((value) => {
        const y = pointY(value, axis);
        return (
          <g key={value}>
            <line x1={70} x2={1000} y1={y} y2={y} stroke="#ffffff14" strokeWidth={2} />
            <text x={0} y={y + 6} fontSize={18} fill={MUTED}>
              {`${Math.round(value)}${unit}`}
            </text>
          </g>
        );
      })}
      <path d={area} fill={`url(#${gradientId})`} />
      <path d={line} fill="none" stroke={GOLD} strokeWidth={4} strokeLinejoin="round" strokeLinecap="round" />
      {xy.slice(0, -1).map((p, i) =>
        i === best ? (
          <circle key={i} className="rs-trend-best" cx={p.x} cy={p.y} r={8} fill="#7ff0bd" stroke="#7ff0bd" strokeWidth={3} />
        ) : (
          <circle key={i} cx={p.x} cy={p.y} r={6} fill="#0c1a36" stroke={GOLD} strokeWidth={3} />
        ),
      )}
      <circle className="rs-trend-last" cx={last.x} cy={last.y} r={12} fill={GOLD} />
      <rect x={bubble.left} y={bubble.top} width={110} height={40} rx={20} fill="#eaf2ff" />
      <text x={bubble.left + 55} y={bubble.top + 27} fontSize={20} fontWeight="bold" fill="#0c1a36" textAnchor="middle">
        {`${values[n - 1]}${unit}`}
      </text>
      {labelledIndexes(n).map((index) => {
        const isLast = index === n - 1;
        const anchor = index === 0 ? anchors[0] : isLast ? anchors[2] : anchors[1];
        return (
          <text key={index} x={xy[index].x} y={460} fontSize={17} fill={MUTED} textAnchor={anchor}>
            {labelOf ? labelOf(index, isLast) : defaultAxisLabel(points[index].at, isLast, now)}
          </text>
        );
      })}
    </svg>
  );
}
