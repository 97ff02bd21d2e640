// Labels and units of the metrics sent in record packages.
import type { SessionMetrics } from '../records/trainingTypes';
import type { RecordMetric } from './recordPackage';

export const metricLabels: Readonly<Record<string, { label: string; unit: string | null }>> = {
  accuracy: { label: '正确率', unit: '%' },
  medianReactionTime: { label: '反应时中位数', unit: 'ms' },
  stableLevel: { label: '稳定难度', unit: '级' },
  highestLevel: { label: '最高难度', unit: '级' },
  congruentAccuracy: { label: '一致条件正确率', unit: '%' },
  incongruentAccuracy: { label: '冲突条件正确率', unit: '%' },
  commissions: { label: '误按次数', unit: '次' },
  omissions: { label: '漏按次数', unit: '次' },
  completed: { label: '完成题数', unit: '题' },
  correct: { label: '答对题数', unit: '题' },
  retention: { label: '延迟保持率', unit: '%' },
  retentionAvailable: { label: '有延迟回忆', unit: null },
  switchCost: { label: '切换代价', unit: 'ms' },
  firstTryRate: { label: '一次点中率', unit: '%' },
  symbolAccuracy: { label: '识字正确率', unit: '%' },
  meanTapsPerTarget: { label: '平均点击次数', unit: '次' },
  medianFirstOffsetPx: { label: '首点偏差中位数', unit: 'px' },
  targetsCompleted: { label: '完成目标数', unit: '个' },
  timingSdMs: { label: '节拍误差标准差', unit: 'ms' },
  meanTimingError: { label: '平均节拍误差', unit: 'ms' },
};

/** One metric per boolean or finite number of the score, in its order; anything else is left out. */
export function metricsFromScore(score: SessionMetrics | Record<string, unknown>): RecordMetric[] {
  const metrics: RecordMetric[] = [];
  for (const [key, value] of Object.entries(score)) {
    if (typeof value !== 'boolean' && !(typeof value === 'number' && Number.isFinite(value))) continue;
    const known = Object.hasOwn(metricLabels, key) ? metricLabels[key] : undefined;
    metrics.push({ key, label: known?.label ?? key, value, unit: known?.unit ?? null });
  }
  return metrics;
}
