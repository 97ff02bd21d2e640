// Every target's timing in one strip: early above the line, late below,
// misses as rings on the bottom line.
import { timingColorOf, timingColors, timingDirection } from '../gameKit/timingColors';
import type { RhythmTrial } from '../records/trainingTypes';
import { beatStripLayout } from './beatStripLayout';

export interface BeatStripProps {
  trials: readonly RhythmTrial[];
  width?: number;
  height?: number;
}

export function BeatStrip({ trials, width = 1000, height = 180 }: BeatStripProps) {
  const layout = beatStripLayout(trials, width, height);
  if (layout.marks.length === 0) return null;
  return (
    <svg className="beat-strip" viewBox={`0 0 ${width} ${height}`} role="img" aria-label="每一拍的早晚">
      <rect
        x={20} y={layout.windowTop} width={width - 20} height={layout.windowBottom - layout.windowTop} rx={10}
        fill={timingColors.onTime} fillOpacity={0.08}
      />
      <line
        x1={20} x2={width} y1={layout.centreY} y2={layout.centreY} stroke={timingColors.onTime} strokeOpacity={0.4}
        strokeDasharray="4 6"
      />
      <text x={0} y={20} fontSize={16} fill={timingColors.early}>早</text>
      <text x={0} y={height - 6} fontSize={16} fill={timingColors.late}>晚</text>
      {layout.marks.map((mark, i) =>
        mark.kind === 'miss' ? (
          <circle
            key={i} className="beat-strip-miss" cx={mark.x} cy={mark.y} r={mark.r} fill="none"
            stroke={timingColors.miss} strokeWidth={layout.missStroke}
          />
        ) : (
          <circle
            key={i} className="beat-strip-dot" cx={mark.x} cy={mark.y} r={mark.r} fill={timingColorOf(mark.errorMs)}
            data-direction={timingDirection(mark.errorMs)}
          />
        ))}
    </svg>
  );
}
