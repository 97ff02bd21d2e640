// The result page, its trend chart and the share card.
export { SessionResultView, type SessionResultViewProps } from './SessionResultView';
export { StarRow, type StarRowProps } from './StarRow';
export { TrendChart, type TrendChartProps } from './TrendChart';
export { CardSparkline, type CardSparklineProps } from './CardSparkline';
export { ShareCard, shareCardElementId, type ShareCardProps } from './ShareCard';
export { saveImageFile } from './saveImageFile';
export { sanitizeFileName, shareCardFileName } from './shareFileName';
