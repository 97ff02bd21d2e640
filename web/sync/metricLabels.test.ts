import { metricsFromScore } from './metricLabels';

describe('metricsFromScore', () => {
  it('labels known keys, names unknown ones after themselves and keeps the order', () => {
    expect(metricsFromScore({ accuracy: 90, passed: true, goCount: 4, retentionAvailable: false })).toEqual([
      { key: 'accuracy', label: '正确率', value: 90, unit: '%' },
      { key: 'passed', label: 'passed', value: true, unit: null },
      { key: 'goCount', label: 'goCount', value: 4, unit: null },
      { key: 'retentionAvailable', label: '有延迟回忆', value: false, unit: null },
    ]);
  });

  it.each<[string, unknown]>([
    ['NaN', Number.NaN],
    ['Infinity', Number.POSITIVE_INFINITY],
    ['a text', '90'],
    ['null', null],
    ['an object', { a: 1 }],
  ])('leaves out %s', (_name, value) => {
    expect(metricsFromScore({ completed: 3, timingSdMs: value })).toEqual([{ key: 'completed', label: '完成题数', value: 3, unit: '题' }]);
  });

  it('does not take labels from the object prototype', () => {
    expect(metricsFromScore({ toString: 1 })).toEqual([{ key: 'toString', label: 'toString', value: 1, unit: null }]);
  });
});
